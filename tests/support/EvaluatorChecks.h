#pragma once

// The checks the evaluator tests share, on Qt Test. A check records its first failure at the
// line of the test that called it, and the CHECK_ macros then return from that test.
#include "evaluate/Messages.h"
#include "support/GridText.h"
#include "support/MemoryWorkbench.h"

#include <QtTest>

#include <string>
#include <vector>

Q_DECLARE_METATYPE(Grid)

// Shown by QCOMPARE when two grids, two states or two lists of boxes differ.
inline char* toString(const Grid& grid) {
    return qstrdup(Describe(grid).c_str());
}
inline char* toString(const GridState& state) {
    return qstrdup(Describe(state).c_str());
}
inline char* toString(const std::vector<RecordingMessages::Message>& boxes) {
    std::string text = std::to_string(boxes.size()) + " box(es)";
    for (const RecordingMessages::Message& box : boxes)
        text += " [" + box.title + ": " + box.text + "]";
    return qstrdup(text.c_str());
}

inline RecordingMessages::Message ErrorBox(const std::string& text) {
    return {text, msg::kTitleError};
}

// The texts of tRowsA and tColumnsA.
inline bool SameSizeBoxes(const WorkbenchState& after, const WorkbenchState& before,
                          const char* file, int line) {
    return QTest::qCompare(QString::fromStdString(after.rowsA),
                           QString::fromStdString(before.rowsA), "tRowsA", "before", file, line) &&
           QTest::qCompare(QString::fromStdString(after.columnsA),
                           QString::fromStdString(before.columnsA), "tColumnsA", "before", file,
                           line);
}

// No box, R holds `expected` formatted as a result, and A, B and the size boxes of A are as
// they were before the operation.
inline bool WroteR(const MemoryWorkbench& bench, const WorkbenchState& before, const Grid& expected,
                   const char* file, int line) {
    const WorkbenchState after = StateOf(bench);
    return QTest::qCompare(bench.messages.shown, std::vector<RecordingMessages::Message>{},
                           "boxes shown", "none", file, line) &&
           QTest::qCompare(after.r, AsResult(expected), "R", "expected R", file, line) &&
           QTest::qCompare(after.a, before.a, "A", "A before", file, line) &&
           QTest::qCompare(after.b, before.b, "B", "B before", file, line) &&
           SameSizeBoxes(after, before, file, line);
}

// Exactly the one box, and every grid and size box as it was before the operation.
inline bool Refused(const MemoryWorkbench& bench, const WorkbenchState& before,
                    const RecordingMessages::Message& box, const char* file, int line) {
    const WorkbenchState after = StateOf(bench);
    return QTest::qCompare(bench.messages.shown, std::vector<RecordingMessages::Message>{box},
                           "boxes shown", "one box", file, line) &&
           QTest::qCompare(after.r, before.r, "R", "R before", file, line) &&
           QTest::qCompare(after.a, before.a, "A", "A before", file, line) &&
           QTest::qCompare(after.b, before.b, "B", "B before", file, line) &&
           SameSizeBoxes(after, before, file, line);
}

// Runs the operation on the workbench and checks what WroteR checks; expected is read after it.
#define CHECK_WRITES_R(bench, operation, expected)                                                 \
    do {                                                                                           \
        const WorkbenchState checkedBefore = StateOf(bench);                                       \
        operation;                                                                                 \
        if (!WroteR(bench, checkedBefore, expected, __FILE__, __LINE__))                           \
            return;                                                                                \
    } while (false)

// Runs the operation on the workbench and checks what Refused checks.
#define CHECK_REFUSES(bench, operation, box)                                                       \
    do {                                                                                           \
        const WorkbenchState checkedBefore = StateOf(bench);                                       \
        operation;                                                                                 \
        if (!Refused(bench, checkedBefore, box, __FILE__, __LINE__))                               \
            return;                                                                                \
    } while (false)
