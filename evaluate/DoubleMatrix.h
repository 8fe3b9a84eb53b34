#pragma once

#include "evaluate/Memory.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Leaves the elements that a vector makes without a value uninitialised, where std::allocator
// would write zeros into every one first.
template <class T> struct UninitialisedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UninitialisedAllocator<U>; };
    UninitialisedAllocator() = default;
    template <class U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    template <class U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// rows x cols doubles in one contiguous row-major block, indexed (row, column) from 0.
class DoubleMatrix {
public:
    using Values = std::vector<double, UninitialisedAllocator<double>>;

    DoubleMatrix() = default;
    DoubleMatrix(std::int32_t rows, std::int32_t cols, double fill = 0.0)
        : rows_(rows), cols_(cols), values_(CountBeforeAllocating(rows, cols), fill) {
        assert(rows >= 0 && cols >= 0);
    }
    // Takes a row-major block of exactly rows * cols values.
    DoubleMatrix(std::int32_t rows, std::int32_t cols, Values values)
        : rows_(rows), cols_(cols), values_(std::move(values)) {
        assert(values_.size() == static_cast<std::size_t>(rows) * cols);
    }
    DoubleMatrix(std::int32_t rows, std::int32_t cols, const std::vector<double>& values)
        : DoubleMatrix(rows, cols, Values(values.begin(), values.end())) {}

    // rows x cols elements with no value yet, for a kernel that writes every one of them: a large
    // result is then first written by the threads that compute it, not by one thread beforehand.
    static DoubleMatrix ForOverwrite(std::int32_t rows, std::int32_t cols) {
        assert(rows >= 0 && cols >= 0);
        return DoubleMatrix(rows, cols, Values(CountBeforeAllocating(rows, cols)));
    }

    std::int32_t rows() const { return rows_; }
    std::int32_t cols() const { return cols_; }
    bool empty() const { return values_.empty(); }

    double& operator()(std::int32_t row, std::int32_t col) {
        assert(row >= 0 && row < rows_ && col >= 0 && col < cols_);
        return values_[static_cast<std::size_t>(row) * cols_ + col];
    }
    double operator()(std::int32_t row, std::int32_t col) const {
        assert(row >= 0 && row < rows_ && col >= 0 && col < cols_);
        return values_[static_cast<std::size_t>(row) * cols_ + col];
    }

    double* rowData(std::int32_t row) {
        return values_.data() + static_cast<std::size_t>(row) * cols_;
    }
    const double* rowData(std::int32_t row) const {
        return values_.data() + static_cast<std::size_t>(row) * cols_;
    }
    double* data() { return values_.data(); }
    const double* data() const { return values_.data(); }

    // Gives every element a new value of 0.0 and the new size.
    void resize(std::int32_t rows, std::int32_t cols) {
        rows_ = rows;
        cols_ = cols;
        values_.assign(CountBeforeAllocating(rows, cols), 0.0);
    }

    bool operator==(const DoubleMatrix&) const = default;

private:
    // The element count, once the allocation seam has allowed it.
    static std::size_t CountBeforeAllocating(std::int32_t rows, std::int32_t cols) {
        const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
        memory::BeforeAllocating(count * sizeof(double), memory::Use::Matrix);
        return count;
    }

    std::int32_t rows_ = 0;
    std::int32_t cols_ = 0;
    Values values_;
};
