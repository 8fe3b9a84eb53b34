/*
 * Builds the window in which the user picks a matrix operation and types its parameters, and
 * answers what is picked and typed. Two constant tables hold names, texts and places in twips, and
 * the constructor walks them once to create the controls. From then on the controls themselves
 * hold the state: the selection and the texts are read from them at each query, with no copy to
 * keep in step. Closing the window announces the fact first and destroys the object later.
 */
#include "ui/fFunctions.h"

#include "ui/Captions.h"
#include "ui/Twips.h"
#include "ui/WindowTexts.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <limits>

namespace {

// One option button and its separate label. The captions double as the accessible names of the
// buttons, so a changed caption also changes what a screen reader says.
struct OptionDesign {
    const char* name;
    twips::Rect place;
    const char* label;
    const char* caption;
    twips::Rect labelPlace;
};

// Row order matters: a row's index is cast to Option in SelectedOption, so row 4, "oRotateBottom",
// must stand where RotateBottom has the value 4. Moving a row without moving its enumerator would
// run a different operation from the one the label names.
constexpr OptionDesign kOptions[fFunctions::kOptionCount] = {
    {"oMove", {480, 240, 255, 250}, "lMove", "Move Result (A =R)", {840, 240, 1815, 255}},
    {"oExchangeRows",
     {480, 600, 255, 250},
     "lExchangeRows",
     "Exchange Rows (A =ExR(R) )",
     {840, 600, 2055, 255}},
    {"oExchangeColumns",
     {480, 960, 255, 250},
     "lExchangeColumns",
     "Exchange Columns (A =ExC(R) )",
     {840, 960, 2295, 255}},
    {"oRotateRight",
     {480, 1320, 255, 255},
     "lRotateRight",
     "Rotate Right (R = RotR(A) )",
     {840, 1320, 1935, 255}},
    {"oRotateBottom",
     {480, 1680, 255, 255},
     "lRotateBottom",
     "Rotate Bottom (R = RotB(A) )",
     {840, 1680, 2055, 255}},
    {"oTranspose",
     {480, 2040, 255, 255},
     "lTranspose",
     "Transpose Matrix (R = Trans(A) )",
     {840, 2040, 2535, 255}},
    {"oAdd", {480, 2400, 255, 255}, "lAdd", "Add Matrces (R = A + B)", {840, 2400, 1815, 255}},
    {"oMultiply",
     {480, 2760, 255, 255},
     "lMultiply",
     "Multiply Matrces (R = A * B)",
     {840, 2760, 1935, 255}},
    {"oTrace", {480, 3120, 255, 255}, "lTrace", "Trace (R = Tr(A) )", {840, 3120, 1335, 255}},
    {"oDeterminant",
     {480, 3480, 255, 255},
     "lDeterminant",
     "Determinant (R = Det(A) )",
     {840, 3480, 1815, 255}},
    {"oAdjoint",
     {480, 3840, 255, 255},
     "lAdjoint",
     "Adjoint (R = Adj(A) )",
     {840, 3840, 1455, 255}},
    {"oInverse",
     {480, 4200, 255, 255},
     "lInverse",
     "Inverse (R = Inv(A) )",
     {840, 4200, 1575, 255}},
};

// The box field, not the row's position, decides which slot of boxes_ the control fills, so these
// rows may be reordered without changing what BoxText returns.
struct BoxDesign {
    ChooserBox box;
    const char* name;
    const char* text;
    twips::Rect place;
    const char* label;
    const char* caption;
    twips::Rect labelPlace;
    // What a screen reader calls the box where its label alone does not tell it apart.
    const char* accessibleName;
};

// Each ChooserBox value that BoxText may be asked for needs a row here, since a slot without one
// stays null and BoxText dereferences it unchecked.
constexpr BoxDesign kBoxes[] = {
    {ChooserBox::ExchangeRows1,
     "tExchangeRows1",
     "1",
     {3480, 550, 375, 285},
     "lExcahngeRows1",
     "R1:",
     {3240, 600, 255, 255},
     nullptr},
    {ChooserBox::ExchangeRows2,
     "tExchangeRows2",
     "2",
     {4200, 550, 375, 285},
     "lExchangeRows2",
     "R2:",
     {3960, 600, 255, 255},
     nullptr},
    {ChooserBox::ExchangeColumns1,
     "tExchangeColumns1",
     "1",
     {3480, 910, 375, 285},
     "lExchangeRows1",
     "C1:",
     {3240, 960, 255, 255},
     nullptr},
    {ChooserBox::ExchangeColumns2,
     "tExchangeColumns2",
     "2",
     {4200, 910, 375, 285},
     "lExchangeColumns2",
     "C2:",
     {3960, 960, 255, 255},
     nullptr},
    {ChooserBox::RotateRight,
     "tRotateRight",
     "1",
     {3000, 1275, 375, 285},
     "lRotateRightTimes",
     "Times",
     {3480, 1320, 615, 255},
     wintext::kRotateRightTimesName},
    {ChooserBox::RotateBottom,
     "tRotateBottom",
     "1",
     {3000, 1635, 375, 285},
     "lRotateBottomTimes",
     "Times",
     {3480, 1680, 495, 255},
     wintext::kRotateBottomTimesName},
};

} // namespace

// The window has no parent, so no other widget deletes it: it goes through closeEvent or by an
// explicit delete from its holder.
fFunctions::fFunctions()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
    setObjectName("fFunctions");
    setWindowTitle(QString());
    setAccessibleName(wintext::kChooserName);
    UseDialogFont(this);
    const double dpi = twips::Dpi(this);
    // At 96 dpi a pixel is 15 twips, which makes the window 317 by 316 pixels.
    setFixedSize(twips::ToPixels(4755, dpi), twips::ToPixels(4740, dpi));

    for (int i = 0; i < kOptionCount; ++i) {
        const OptionDesign& design = kOptions[i];
        auto* option = new QRadioButton(this);
        option->setObjectName(design.name);
        twips::PlaceControl(option, design.place);
        // The caption is a separate label; a screen reader still hears it on the button.
        option->setAccessibleName(design.caption);
        AddCaption(this, design.label, design.caption, design.labelPlace, option);
        options_[i] = option;
    }
    // Radio buttons under one parent exclude each other, so checking the first gives a single
    // selection from the start.
    options_[0]->setChecked(true);

    for (const BoxDesign& design : kBoxes) {
        auto* box = new QLineEdit(design.text, this);
        box->setObjectName(design.name);
        // A number may be typed or pasted at any length; it is never cut.
        box->setMaxLength(std::numeric_limits<int>::max());
        twips::PlaceControl(box, design.place);
        AddCaption(this, design.label, design.caption, design.labelPlace, box);
        if (design.accessibleName)
            box->setAccessibleName(design.accessibleName);
        boxes_[static_cast<std::size_t>(design.box)] = box;
    }
    // Links neighbours only, so the last pair is options 10 and 11.
    for (int i = 0; i + 1 < kOptionCount; ++i)
        setTabOrder(options_[i], options_[i + 1]);
    // Comes after both loops, when the captions of the options and of the boxes all exist.
    FitCaptions(this);
}

std::optional<fFunctions::Option> fFunctions::SelectedOption() const {
    for (int i = 0; i < kOptionCount; ++i)
        if (options_[i]->isChecked())
            return static_cast<Option>(i);
    return std::nullopt;
}

QString fFunctions::BoxText(ChooserBox box) const {
    return boxes_[static_cast<std::size_t>(box)]->text();
}

// The signal goes out before the deletion so that the holder can drop its pointer while the object
// is still whole. Deletion is deferred because the object is still inside its own event handler.
// Merely hiding the window does not come here, which is why its texts survive that.
void fFunctions::closeEvent(QCloseEvent* event) {
    event->accept();
    emit discarded();
    deleteLater();
}
