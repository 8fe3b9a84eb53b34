#pragma once

#include "evaluate/MessageSink.h"
#include "evaluate/grid/MemoryGrid.h"
#include "evaluate/operations/Workbench.h"
#include "support/GridText.h"

#include <array>
#include <string>
#include <vector>

// Keeps every message instead of showing it.
class RecordingMessages : public MessageSink {
public:
    struct Message {
        std::string text;
        std::string title;
        bool operator==(const Message&) const = default;
    };

    void ShowMessage(const std::string& text, const std::string& title) override {
        shown.push_back({text, title});
    }

    std::vector<Message> shown;
};

// A workbench of in-memory grids and strings, set up as the main window is after start-up:
// A and B 2 x 2 and empty, R 2 x 2 of "0", the size boxes "2", the chooser's boxes at their
// first texts.
class MemoryWorkbench : public Workbench {
public:
    MemoryWorkbench();
    // The three grids hold these texts, in the look of a new grid; the rest is as at start-up.
    MemoryWorkbench(const Grid& gridA, const Grid& gridB, const Grid& gridR);

    CellGrid& GridA() override { return a; }
    CellGrid& GridB() override { return b; }
    CellGrid& GridR() override { return r; }
    MemoryGrid::Look LookOf(const CellGrid& grid) const override;
    void SetRowsAText(const std::string& text) override { rowsAText = text; }
    void SetColumnsAText(const std::string& text) override { columnsAText = text; }
    std::string ChooserText(ChooserBox box) override {
        return chooser[static_cast<std::size_t>(box)];
    }
    MessageSink& Messages() override { return messages; }
    NumberFormat Format() const override { return format; }

    std::string& Box(ChooserBox box) { return chooser[static_cast<std::size_t>(box)]; }

    MemoryGrid a;
    MemoryGrid b;
    MemoryGrid r;
    std::string rowsAText = "2";
    std::string columnsAText = "2";
    std::array<std::string, 6> chooser{"1", "2", "1", "2", "1", "1"};
    RecordingMessages messages;
    NumberFormat format;
};

// Everything an operation may change on the workbench: the three grids and the size boxes of A.
struct WorkbenchState {
    GridState a;
    GridState b;
    GridState r;
    std::string rowsA;
    std::string columnsA;
    bool operator==(const WorkbenchState&) const = default;
};

WorkbenchState StateOf(const MemoryWorkbench& bench);
