/*
 * Appends each text to one shared string and cuts it out again by the recorded ends.
 */
#include "evaluate/grid/PlacedTexts.h"

void PlacedTexts::Add(std::int32_t row, std::int32_t col, std::string_view text) {
    texts_.append(text);
    places_.push_back({row, col, texts_.size()});
}

void PlacedTexts::ShrinkToFit() {
    places_.shrink_to_fit();
    texts_.shrink_to_fit();
}

std::string_view PlacedTexts::Text(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : places_[i - 1].end;
    return std::string_view(texts_).substr(begin, places_[i].end - begin);
}

std::size_t PlacedTexts::Bytes() const {
    // Short strings live inside the object, so only capacity beyond an empty string's counts as
    // heap, plus the terminator.
    const std::size_t inString = std::string().capacity();
    return places_.capacity() * sizeof(Place) +
           (texts_.capacity() > inString ? texts_.capacity() + 1 : 0);
}
