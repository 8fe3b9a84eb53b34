// Matrix files: open one into A or B (from the menu or by a drop), save any grid. The grammars
// are the evaluator's; here are the bytes, the dialogs and the grids.
#include "ui/fLumetra.h"

#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/UndoSteps.h"
#include "ui/WindowTexts.h"

#include "evaluate/GridExchange.h"
#include "evaluate/MatrixFile.h"
#include "evaluate/Messages.h"

#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <string_view>
#include <variant>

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

} // namespace

QString fLumetra::ChooseFile(FileDialog dialog) {
    const QString folder = QSettings().value(kLastFolderKey).toString();
    if (chooseFile_)
        return chooseFile_(dialog, folder);
    if (dialog == FileDialog::Open)
        return QFileDialog::getOpenFileName(this, wintext::kOpenTitle, folder,
                                            wintext::kOpenFilter);
    return QFileDialog::getSaveFileName(this, wintext::kSaveAsTitle, folder, wintext::kSaveFilter);
}

void fLumetra::OpenFile(EditorPair& pair) {
    if (working_)
        return;
    const QString path = ChooseFile(FileDialog::Open);
    if (!path.isEmpty())
        OpenPath(pair, path);
}

void fLumetra::OpenPath(EditorPair& pair, const QString& path) {
    if (working_)
        return;
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        ShowErrorBox(messages_, FileMessage(msg::kFileCannotRead, path));
        return;
    }
    const auto read =
        ReadMatrixFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                       QFileInfo(path).fileName().toStdString(), Format());
    if (const auto* refusal = std::get_if<BlockRefusal>(&read)) {
        ShowErrorBox(messages_, refusal->message);
        return;
    }
    RememberFolder(path);
    const CellBlock& block = std::get<CellBlock>(read);
    // The file takes the place of whatever was being typed.
    if (pair.box->isVisible())
        CloseEditor(pair);
    GridView& grid = *pair.grid;
    // The file's matrix is built apart and swapped in whole; the step keeps the former grid.
    MemoryGrid contents = grid.NewContents(block.rows, block.cols);
    contents.WriteBlock(0, 0, block.rows, block.cols, block.texts);
    FormatGrid(contents, block.cols, block.rows);
    auto step = std::make_unique<ContentsStep>();
    step->KeepBoxes(pair.rowsBox, pair.columnsBox);
    step->Replace(grid, contents);
    pair.rowsBox->setText(QString::number(grid.Rows()));
    pair.columnsBox->setText(QString::number(grid.Cols()));
    history_.Push(StepName(wintext::kStepOpen, grid), std::move(step));
}

void fLumetra::SaveGridAs(const GridView& grid) {
    if (working_)
        return;
    const QString chosen = ChooseFile(FileDialog::Save);
    if (chosen.isEmpty())
        return;
    const QString path = QString::fromStdString(SaveName(chosen.toStdString()));
    const MemoryGrid& store = grid.gridModel()->store();
    // Found among the cells with text, before a block of the whole grid is made.
    if (const auto empty = FirstEmptyCell(store)) {
        ShowErrorBox(messages_, EmptyCellRefusal(empty->first, empty->second).message);
        return;
    }
    const auto written = WriteMatrixFile(GridBlock(store, 0, 0, store.Rows(), store.Cols()),
                                         *KindOfName(path.toStdString()), Format());
    if (const auto* refusal = std::get_if<BlockRefusal>(&written)) {
        ShowErrorBox(messages_, refusal->message);
        return;
    }
    const std::string& text = std::get<std::string>(written);
    // A temporary file renamed into place: a failed write leaves a former file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        ShowErrorBox(messages_, FileMessage(msg::kFileCannotWrite, path));
        return;
    }
    RememberFolder(path);
}

void fLumetra::AcceptFileDrops(EditorPair& pair) {
    QWidget* port = pair.grid->viewport();
    port->setAcceptDrops(true);
    port->installEventFilter(new FileDropFilter(
        pair.grid, [this, &pair](const QString& path) { OpenPath(pair, path); }));
}
