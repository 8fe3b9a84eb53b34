#pragma once

#include <cstdint>
#include <map>

// A value per index that is mostly one default: only the indices that differ are stored, so a
// grid of 32767 columns of one width costs nothing.
template <typename T> class SparseValues {
public:
    explicit SparseValues(T defaultValue) : default_(defaultValue) {}

    T get(std::int32_t index) const {
        const auto it = values_.find(index);
        return it == values_.end() ? default_ : it->second;
    }
    void set(std::int32_t index, T value) {
        if (value == default_)
            values_.erase(index);
        else
            values_[index] = value;
    }
    // Forgets every index at or above count.
    void truncate(std::int32_t count) { values_.erase(values_.lower_bound(count), values_.end()); }
    // Sum of the values of the indices below count.
    std::int64_t sumBelow(std::int32_t count) const {
        std::int64_t sum = static_cast<std::int64_t>(default_) * count;
        for (auto it = values_.begin(); it != values_.end() && it->first < count; ++it)
            sum += static_cast<std::int64_t>(it->second) - default_;
        return sum;
    }
    T defaultValue() const { return default_; }
    const std::map<std::int32_t, T>& exceptions() const { return values_; }

private:
    T default_;
    std::map<std::int32_t, T> values_;
};
