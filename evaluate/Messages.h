#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The texts of the evaluator's message boxes (the operations', the readers' and the writers'),
// used exactly as they stand; the window's own boxes take theirs from ui/WindowTexts.h.
namespace msg {

inline constexpr char kTitleError[] = "Error";
inline constexpr char kTitleMessage[] = "Message";

inline constexpr char kNumericMatrix[] = "Enter Numeric Value For The Matrix";
inline constexpr char kGridSize[] = "A Matrix Must Have From 1 To 32767 Rows And Columns";
inline constexpr char kOutsideDouble[] = "Result Is Outside The Range Of A Double";
inline constexpr char kTooLarge[] = "The Result Is Too Large For The Memory Of This Computer";

inline constexpr char kSizesMatch[] = "Row and Column Sizes Of The Two Matrices Should Match";
inline constexpr char kColumnsMatchRows[] =
    " Number Of Columns Of The First Matrix Should Match The Number Of Rows Of The Second Matrix";
inline constexpr char kSquare[] = "Input Matrix Should Be A Square Matrix";

inline constexpr char kTimesNumeric[] = "Enter Numeric Value For The Number Of Times";
inline constexpr char kTimesNotNegative[] = "Enter A value Greater Than Or Equal To Zero";
inline constexpr char kTimesAtMost32766[] = "Enter A value Less Than Or Equal To 32766";

inline constexpr char kExchangeNumber[] = "Enter An Appropriate Value For Row1";

inline constexpr char kInverseZero[] = "Cannot Find Inverse As Determinant Is Equal To Zero";

// A pasted block that is refused; {row} and {col} are counted from 1 within the block.
inline constexpr char kBlockNoCells[] = "The Clipboard Holds No Numbers To Paste";
inline constexpr char kBlockEmptyCell[] = "Row {row}, Column {col} Of The Pasted Block Is Empty";
inline constexpr char kBlockNotNumber[] =
    "Row {row}, Column {col} Of The Pasted Block Is Not A Number";
inline constexpr char kBlockRagged[] =
    "Row {row} Of The Pasted Block Has {cells} Cells Where Row 1 Has {cols}";
inline constexpr char kBlockTooLarge[] =
    "The Pasted Block Does Not Fit In A Grid Of 32767 Rows And 32767 Columns";
inline constexpr char kCopyTooLarge[] = "The Selection Is Too Large To Copy";

// A matrix file that is refused; {file} is its name, {line} a line of it counted from 1, {row}
// and {col} a cell of its matrix counted from 1.
inline constexpr char kFileCannotRead[] = "Cannot Read The File {file}";
inline constexpr char kFileNotText[] = "The File {file} Is Not Text";
inline constexpr char kFileNoCells[] = "The File {file} Holds No Numbers";
inline constexpr char kFileEmptyCell[] = "Row {row}, Column {col} Of {file} Is Empty";
inline constexpr char kFileNotNumber[] = "Row {row}, Column {col} Of {file} Is Not A Number";
inline constexpr char kFileRagged[] =
    "Row {row} Of {file} Has {cells} Cells Where Row 1 Has {cols}";
// The same refusals of a delimited file with the {line} they are met on, counted from 1.
inline constexpr char kFileEmptyCellAtLine[] =
    "Row {row}, Column {col} Of {file} On Line {line} Is Empty";
inline constexpr char kFileNotNumberAtLine[] =
    "Row {row}, Column {col} Of {file} On Line {line} Is Not A Number";
inline constexpr char kFileRaggedAtLine[] =
    "Row {row} Of {file} On Line {line} Has {cells} Cells Where Row 1 Has {cols}";
inline constexpr char kFileTooLarge[] =
    "The Matrix Of {file} Does Not Fit In A Grid Of 32767 Rows And 32767 Columns";
inline constexpr char kFileTooManyCells[] = "The Matrix Of {file} Has Too Many Cells To Open";
inline constexpr char kMarketHeader[] = "Line 1 Of {file} Is Not A Matrix Market Header";
inline constexpr char kMarketComplex[] = "The Complex Or Hermitian Matrix Of {file} Cannot Be Read";
inline constexpr char kMarketKind[] = "The Matrix Market Kind Of {file} Cannot Be Read";
inline constexpr char kMarketSize[] = "Line {line} Of {file} Is Not A Matrix Market Size";
inline constexpr char kMarketEntry[] = "Line {line} Of {file} Is Not A Matrix Market Entry";
inline constexpr char kMarketCount[] =
    "The File {file} Has {found} Entries Where Line {line} Gives {count}";
inline constexpr char kMarketNotSquare[] = "The Symmetric Matrix Of {file} Is Not Square";

// A grid that cannot be saved; {row} and {col} are counted from 1.
inline constexpr char kSaveEmptyCell[] = "Row {row}, Column {col} Is Empty: The Grid Is Not Saved";
inline constexpr char kSaveNotNumber[] =
    "Row {row}, Column {col} Is Not A Number: The Grid Is Not Saved";
inline constexpr char kFileCannotWrite[] = "Cannot Write The File {file}";

// The message with its first {key} replaced by the value.
inline std::string FillIn(std::string text, std::string_view key, std::string_view value) {
    const std::size_t at = text.find(key);
    if (at != std::string::npos)
        text.replace(at, key.size(), value);
    return text;
}
inline std::string FillIn(std::string text, std::string_view key, std::int64_t value) {
    return FillIn(std::move(text), key, std::to_string(value));
}

} // namespace msg
