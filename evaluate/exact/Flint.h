#pragma once

#include <flint/fmpz.h>
#include <flint/fmpz_mat.h>

#include <cstdint>

// Owners of FLINT's integers and integer matrices, so that an exception from a keepGoing or an
// allocation between FLINT calls frees them.
namespace exact {

class Integer {
public:
    Integer() { fmpz_init(value_); }
    ~Integer() { fmpz_clear(value_); }
    Integer(const Integer&) = delete;
    Integer& operator=(const Integer&) = delete;

    fmpz* get() { return value_; }
    const fmpz* get() const { return value_; }

private:
    fmpz_t value_;
};

class IntegerMatrix {
public:
    IntegerMatrix(std::int64_t rows, std::int64_t cols) { fmpz_mat_init(value_, rows, cols); }
    ~IntegerMatrix() { fmpz_mat_clear(value_); }
    IntegerMatrix(const IntegerMatrix&) = delete;
    IntegerMatrix& operator=(const IntegerMatrix&) = delete;

    fmpz_mat_struct* get() { return value_; }
    const fmpz_mat_struct* get() const { return value_; }
    fmpz* at(std::int64_t row, std::int64_t col) { return fmpz_mat_entry(value_, row, col); }
    const fmpz* at(std::int64_t row, std::int64_t col) const {
        return fmpz_mat_entry(value_, row, col);
    }
    void swap(IntegerMatrix& other) { fmpz_mat_swap(value_, other.value_); }

private:
    fmpz_mat_t value_;
};

} // namespace exact
