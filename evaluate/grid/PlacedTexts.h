#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Cells with text, each where it stands, their texts laid end to end in one string: a cell
// costs its place and the bytes of its text, however short.
class PlacedTexts {
public:
    void Add(std::int32_t row, std::int32_t col, std::string_view text);
    // Gives back the room kept for more cells.
    void ShrinkToFit();

    std::size_t size() const { return places_.size(); }
    bool empty() const { return places_.empty(); }
    std::int32_t Row(std::size_t i) const { return places_[i].row; }
    std::int32_t Col(std::size_t i) const { return places_[i].col; }
    std::string_view Text(std::size_t i) const;
    // The heap bytes held.
    std::size_t Bytes() const;
    // The heap bytes a cell of the text adds, the room kept for more aside.
    static std::size_t BytesFor(std::string_view text) { return sizeof(Place) + text.size(); }

private:
    struct Place {
        std::int32_t row;
        std::int32_t col;
        // One past the text's last byte in texts_.
        std::size_t end;
    };
    std::vector<Place> places_;
    std::string texts_;
};
