#include "ui/GridFiles.h"

#include "ui/CellEditors.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LocaleFormat.h"
#include "ui/MessageBoxes.h"
#include "ui/Operands.h"
#include "ui/ProgressBox.h"
#include "ui/UndoHistory.h"
#include "ui/UndoSteps.h"
#include "ui/WindowTexts.h"

#include "evaluate/GridExchange.h"
#include "evaluate/Memory.h"
#include "evaluate/Messages.h"
#include "evaluate/grid/GridBlock.h"
#include "evaluate/operations/Workbench.h"
#include "evaluate/text/MatrixFile.h"

#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace {

constexpr char kLastFolderKey[] = "files/lastFolder";

std::string FileMessage(const char* message, const QString& path) {
    return QString::fromUtf8(message).replace("{file}", QFileInfo(path).fileName()).toStdString();
}

void RememberFolder(const QString& path) {
    QSettings().setValue(kLastFolderKey, QFileInfo(path).absolutePath());
}

// The first local file a drag carries; empty when it carries none.
QString LocalFile(const QMimeData* data) {
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                return url.toLocalFile();
    return {};
}

// Takes the drops of local files on a grid's viewport, ahead of the view's own handling.
class FileDropFilter : public QObject {
public:
    FileDropFilter(QObject* parent, std::function<void(const QString&)> open)
        : QObject(parent), open_(std::move(open)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (LocalFile(drag->mimeData()).isEmpty()) {
                drag->ignore();
            } else {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = LocalFile(drop->mimeData());
            if (path.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The drag's source waits until the drop returns; a message box must not hold it.
            QTimer::singleShot(0, this, [this, path] { open_(path); });
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    std::function<void(const QString&)> open_;
};

// The comma locales' own form, offered beside the plain comma form.
constexpr char kSemicolonCsvFilter[] = "CSV with semicolons and decimal commas (*.csv)";

// A form of the save dialog: its filter, the form it writes and the extension a bare name takes.
struct SaveForm {
    QString filter;
    FileKind kind;
    QString suffix;
};

std::vector<SaveForm> SaveForms(const NumberFormat& format) {
    std::vector<SaveForm> forms;
    static const QRegularExpression firstPattern(R"(\(\*\.(\w+))");
    for (const QString& filter : QString::fromUtf8(wintext::kSaveFilter).split(";;")) {
        const QString suffix = firstPattern.match(filter).captured(1);
        if (const auto kind = KindOfName(("m." + suffix).toStdString()))
            forms.push_back({filter, *kind, suffix});
    }
    if (format.decimalSeparator == ",")
        forms.insert(forms.begin() + 1, {kSemicolonCsvFilter, FileKind::CsvSemicolon, "csv"});
    return forms;
}

// The save dialog, whose chosen filter decides the form and the extension of a bare name. The
// extension is added by the dialog itself, so that its question before replacing a file sees
// the name that is written.
class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget* parent, const QString& folder, std::vector<SaveForm> forms)
        : QFileDialog(parent, wintext::kSaveAsTitle, folder), forms_(std::move(forms)) {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        QStringList filters;
        for (const SaveForm& form : forms_)
            filters << form.filter;
        setNameFilters(filters);
        setDefaultSuffix(forms_.front().suffix);
        // A native dialog asks before replacing with the suffix it was given when shown.
        connect(this, &QFileDialog::filterSelected, this,
                [this](const QString& filter) { setDefaultSuffix(FormOf(filter).suffix); });
    }
    const SaveForm& Chosen() const { return FormOf(selectedNameFilter()); }

    void accept() override {
        // However the filter was chosen, the name is completed by it before the question.
        setDefaultSuffix(Chosen().suffix);
        QFileDialog::accept();
    }

private:
    const SaveForm& FormOf(const QString& filter) const {
        const auto found = std::find_if(forms_.begin(), forms_.end(), [&](const SaveForm& form) {
            return form.filter == filter;
        });
        return found == forms_.end() ? forms_.front() : *found;
    }

    std::vector<SaveForm> forms_;
};

} // namespace

GridFiles::GridFiles(QWidget* window, Operands& operands, CellEditors& editors, Workbench& work,
                     ProgressBox& progress, UndoHistory& history, MessageBoxes& messages,
                     bool& working)
    : window_(window), operands_(operands), editors_(editors), work_(work), progress_(progress),
      history_(history), messages_(messages), working_(working) {}

QString GridFiles::PickPath(FileDialog dialog) {
    const QString folder = QSettings().value(kLastFolderKey).toString();
    if (pickPath_)
        return pickPath_(dialog, folder);
    // Without a picker, Save As asks through its own dialog of forms.
    Q_ASSERT(dialog == FileDialog::Open);
    return QFileDialog::getOpenFileName(window_, wintext::kOpenTitle, folder, wintext::kOpenFilter);
}

void GridFiles::Open(OperandControls& operand) {
    if (working_)
        return;
    const QString path = PickPath(FileDialog::Open);
    if (!path.isEmpty())
        OpenPath(operand, path);
}

void GridFiles::OpenPath(OperandControls& operand, const QString& path) {
    if (working_)
        return;
    // Only a regular file ends: a device is read for ever, a pipe may never be written, and a
    // folder is no matrix. Asked of the name, before an open that a pipe would hold.
    const QFileInfo info(path);
    if (!info.isFile()) {
        ShowErrorBox(messages_, FileMessage(msg::kFileCannotRead, path));
        return;
    }
    const qint64 size = info.size();
    if (size < 0 || !memory::Fits(static_cast<std::uint64_t>(size))) {
        ShowErrorBox(messages_, msg::kTooLarge);
        return;
    }
    enum class Outcome { Read, CannotRead, TooLarge, Stopped };
    Outcome outcome = Outcome::Read;
    std::variant<CellBlock, BlockRefusal> read;
    const NumberFormat format = LocaleFormat();
    {
        const QScopedValueRollback<bool> working(working_, true);
        progress_.Start();
        const auto finish = qScopeGuard([this] { progress_.Finish(); });
        // A large file is read in pieces off the window's thread, so that Cancel can stop it.
        constexpr qint64 kPiece = qint64{1} << 22;
        try {
            work_.RunWork([&] {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly)) {
                    outcome = Outcome::CannotRead;
                    return;
                }
                memory::BeforeAllocating(static_cast<std::size_t>(size), memory::Use::Cells);
                QByteArray bytes(size, Qt::Uninitialized);
                qint64 done = 0;
                while (done < size) {
                    if (!work_.KeepGoing(0.5 * static_cast<double>(done) /
                                         static_cast<double>(size))) {
                        outcome = Outcome::Stopped;
                        return;
                    }
                    const qint64 got =
                        file.read(bytes.data() + done, std::min(kPiece, size - done));
                    if (got <= 0)
                        break;
                    done += got;
                }
                // A file that shrank or failed while read is not read at all.
                if (done != size || file.error() != QFileDevice::NoError) {
                    outcome = Outcome::CannotRead;
                    return;
                }
                read = ReadMatrixFile(
                    std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                    info.fileName().toStdString(), format);
            });
        } catch (const std::bad_alloc&) {
            outcome = Outcome::TooLarge;
        }
    }
    switch (outcome) {
    case Outcome::Read:
        break;
    case Outcome::CannotRead:
        ShowErrorBox(messages_, FileMessage(msg::kFileCannotRead, path));
        return;
    case Outcome::TooLarge:
        ShowErrorBox(messages_, msg::kTooLarge);
        return;
    case Outcome::Stopped:
        return;
    }
    if (const auto* refusal = std::get_if<BlockRefusal>(&read)) {
        ShowErrorBox(messages_, refusal->message);
        return;
    }
    const CellBlock& block = std::get<CellBlock>(read);
    GridView& grid = *operand.grid;
    // The file's matrix is built apart and swapped in whole; the step keeps the former grid.
    std::optional<MemoryGrid> contents;
    try {
        contents.emplace(grid.NewContents(block.rows, block.cols));
        contents->WriteBlock(0, 0, block.rows, block.cols, block.texts);
    } catch (const std::bad_alloc&) {
        ShowErrorBox(messages_, msg::kTooLarge);
        return;
    }
    RememberFolder(path);
    // The file takes the place of whatever was being typed.
    if (operand.editor->isVisible())
        editors_.Close(operand);
    FormatGrid(*contents, block.cols, block.rows);
    auto step = std::make_unique<ContentsStep>();
    step->KeepBoxes(operand.rowsBox, operand.columnsBox);
    step->Replace(grid, *contents);
    operand.rowsBox->setText(QString::number(grid.Rows()));
    operand.columnsBox->setText(QString::number(grid.Cols()));
    history_.Push(operands_.StepName(wintext::kStepOpen, grid), std::move(step));
}

void GridFiles::SaveAs(const GridView& grid) {
    if (working_)
        return;
    QString path;
    FileKind kind = FileKind::Csv;
    if (pickPath_) {
        const QString chosen = PickPath(FileDialog::Save);
        if (chosen.isEmpty())
            return;
        path = QString::fromStdString(SaveName(chosen.toStdString()));
        kind = *KindOfName(path.toStdString());
    } else {
        SaveDialog dialog(window_, QSettings().value(kLastFolderKey).toString(),
                          SaveForms(LocaleFormat()));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        path = dialog.selectedFiles().constFirst();
        kind = SaveKind(path.toStdString(), dialog.Chosen().kind);
    }
    const MemoryGrid& store = grid.gridModel()->store();
    // Found among the cells with text, before a block of the whole grid is made.
    if (const auto empty = FirstEmptyCell(store)) {
        ShowErrorBox(messages_, EmptyCellRefusal(empty->first, empty->second).message);
        return;
    }
    const auto written =
        WriteMatrixFile(GridBlock(store, 0, 0, store.Rows(), store.Cols()), kind, LocaleFormat());
    if (const auto* refusal = std::get_if<BlockRefusal>(&written)) {
        ShowErrorBox(messages_, refusal->message);
        return;
    }
    const std::string& text = std::get<std::string>(written);
    // A temporary file renamed into place: a failed write leaves a former file whole. Unbuffered,
    // so that a write the disk refuses fails here, not in a last flush that commit() ignores.
    QSaveFile file(path);
    const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                       file.write(text.data(), static_cast<qint64>(text.size())) ==
                           static_cast<qint64>(text.size()) &&
                       file.flush() && file.error() == QFileDevice::NoError && file.commit();
    if (!saved) {
        // The temporary file goes; the former file was never touched.
        file.cancelWriting();
        ShowErrorBox(messages_, FileMessage(msg::kFileCannotWrite, path));
        return;
    }
    RememberFolder(path);
}

void GridFiles::AcceptDrops(OperandControls& operand) {
    QWidget* port = operand.grid->viewport();
    port->setAcceptDrops(true);
    port->installEventFilter(new FileDropFilter(
        operand.grid, [this, &operand](const QString& path) { OpenPath(operand, path); }));
}
