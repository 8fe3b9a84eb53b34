/*
 * Brings the same matrices into grid A through the Open menu, a file drop and a clipboard paste,
 * and checks that the cells and size boxes come out as the producing tool meant them. Producers()
 * supplies the sample bytes, and the data method multiplies each sample by its locales and ways
 * into table rows. The test method then sets the locale, fills the grid with something else,
 * writes the sample to a file and performs one way. A row passes when no message box came up and
 * both the grid and the size boxes match.
 */
#include "support/FileGestures.h"
#include "support/WindowFixture.h"

#include <QClipboard>
#include <QFileDialog>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Travels through the test table as an int and is cast back in the test's switch.
enum class Way { Open, Drop, Paste };

// A block written with "." decimals, as the texts a grid shows in the given locale.
QStringList LocaleTexts(const QString& block, const QString& separator) {
    // The "|" marks between rows are dropped, so the shape has to come from rows and cols. With a
    // comma, "1.5 2 | 3 -4" becomes "1,5", "2", "3", "-4".
    QStringList texts = block.split(' ', Qt::SkipEmptyParts);
    texts.removeAll("|");
    for (QString& text : texts)
        text.replace('.', separator);
    return texts;
}

// Puts the byte order mark FF FE first and a zero byte after each character, so "1" becomes 31 00.
// This is right for ASCII input, where the high byte of a UTF-16 unit is zero.
QByteArray Utf16Le(const QByteArray& ascii) {
    QByteArray bytes("\xFF\xFE");
    for (const char c : ascii)
        bytes.append(c).append('\0');
    return bytes;
}

struct Producer {
    const char* what;
    const char* name;
    QByteArray contents;
    // The locales the producer writes this form for.
    QStringList separators;
    // Whether the text is one a user copies to the clipboard.
    bool pasted;
    // rows times cols must equal the number of values in block, which lists them row by row.
    int rows;
    int cols;
    // The matrix as the producer meant it, with "." decimals.
    QString block;
};

QList<Producer> Producers() {
    const QStringList both{".", ","};
    const QStringList comma{","};
    const QStringList point{"."};
    // The display splits a 2 x 4 matrix into a block of three columns and a block of one. A reader
    // has to join them sideways: 0.4456 ends row 1 and 0.6463 ends row 2.
    const QByteArray octave = "B =\n\n Columns 1 through 3:\n\n   0.7060   0.2769  -0.0971\n"
                              "   0.0318   0.0462   0.8235\n\n Column 4:\n\n   0.4456\n"
                              "   0.6463\n\n";
    // The bytes E2 88 92 are the UTF-8 minus sign. Their literals end right after them because a
    // following digit would be taken into the hex escape. In the last sample the entry 1 1 is
    // listed twice, so the cell is 1.5 + 2.25 = 3.75, and the cells not listed are 0.
    return {
        {"numpy savetxt, whole numbers apart by commas", "m.csv", "1,2\n3,4\n5,6\n", both, false, 3,
         2, "1 2 | 3 4 | 5 6"},
        {"pandas to_csv with its index", "m.csv", ",0,1\n0,1.5,2.0\n1,-3.0,4.25\n", both, false, 2,
         2, "1.5 2.0 | -3.0 4.25"},
        {"R write.csv, quoted names and row names", "m.csv",
         "\"\",\"V1\",\"V2\"\n\"a\",1.5,2\n\"b\",3,-4\n", both, false, 2, 2, "1.5 2 | 3 -4"},
        {"R write.csv, names on two lines", "m.csv",
         "\"\",\"Sample\n1\",\"Sample\n2\"\r\n\"a\",1.5,2\r\n", both, false, 1, 2, "1.5 2"},
        {"R write.csv2", "m.csv", "\"\";\"V1\";\"V2\"\n\"1\";1,5;2\n\"2\";3;-4\n", comma, false, 2,
         2, "1.5 2 | 3 -4"},
        {"LibreOffice as shown, thousands points and decimal commas", "m.csv",
         "1.234,5;\xE2\x88\x92"
         "2;0,25\n\xE2\x88\x92"
         "1.000.000;3;4\n",
         comma, false, 2, 3, "1234.5 -2 0.25 | -1000000 3 4"},
        {"LibreOffice, thousands points between semicolons", "m.csv", "1.234;5.678;12\n", comma,
         false, 1, 3, "1234 5678 12"},
        {"LibreOffice quotes a decimal comma", "m.csv", "\"1,5\",-2,\"0,3\"\n", both, false, 1, 3,
         "1.5 -2 0.3"},
        {"Python csv on Windows, CR CR LF", "m.csv", "1.5,2\r\r\n3,4\r\r\n", both, false, 2, 2,
         "1.5 2 | 3 4"},
        {"UTF-16 LE Unicode text", "m.txt", Utf16Le("1\t2.5\n3\t4\n"), point, false, 2, 2,
         "1 2.5 | 3 4"},
        {"UTF-16 LE Unicode text", "m.txt", Utf16Le("1\t2,5\n3\t4\n"), comma, false, 2, 2,
         "1 2.5 | 3 4"},
        {"numpy repr", "m.txt", "array([[1. , 2.5],\n       [3. , 4. ]])", both, true, 2, 2,
         "1. 2.5 | 3. 4."},
        {"Octave display in blocks of columns", "b.txt", octave, point, true, 2, 4,
         "0.7060 0.2769 -0.0971 0.4456 | 0.0318 0.0462 0.8235 0.6463"},
        {"Matrix Market coordinate, an entry listed twice", "m.mtx",
         "%%MatrixMarket matrix coordinate real general\n2 2 3\n1 1 1.5\n2 2 4\n1 1 2.25\n", both,
         false, 2, 2, "3.75 0 | 0 4"},
    };
}

} // namespace

class ReadersTest : public WindowTest {
    Q_OBJECT
private:
    // A member, so the folder outlives every test of the class; it is deleted with the object.
    QTemporaryDir settingsFolder_;

private slots:
    void initTestCase() {
        QVERIFY(settingsFolder_.isValid());
        // The remembered folder goes to a folder of the test's own, not the user's settings.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
        // Must follow the two calls above: a QSettings made without arguments takes the default
        // format and its path, so the clearing happens in the test's folder.
        QSettings().clear();
    }

    // What each tool writes reads as it meant, whichever way it comes into the window.
    void readsAsTheProducerMeant_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("way");
        QTest::addColumn<GridSnapshot>("expected");
        // A sample for both locales that can be pasted gives 2 x 3 = 6 rows, one that cannot gives
        // 2 x 2 = 4.
        for (const Producer& p : Producers())
            for (const QString& separator : p.separators)
                for (const Way way : {Way::Open, Way::Drop, Way::Paste}) {
                    if (way == Way::Paste && !p.pasted)
                        continue;
                    const char* how = way == Way::Open   ? "Open"
                                      : way == Way::Drop ? "drop"
                                                         : "Paste";
                    // The locale is part of the row's name, which keeps the two UTF-16 samples
                    // apart although they share their description.
                    const QString row = QString("%1, %2, %3 locale")
                                            .arg(p.what, how, separator == "," ? "comma" : "point");
                    QTest::newRow(qPrintable(row))
                        << p.name << p.contents << separator << static_cast<int>(way)
                        << GridSnapshot{p.rows, p.cols, LocaleTexts(p.block, separator)};
                }
        // In a comma locale the readers once took these as one column of decimals and as
        // decimals beside their thousands points.
        QTest::newRow("comma locale: whole numbers apart by commas are two columns")
            << "m.csv" << QByteArray("1,2\n3,4\n5,6\n") << "," << static_cast<int>(Way::Open)
            << GridSnapshot{3, 2, {"1", "2", "3", "4", "5", "6"}};
        QTest::newRow("comma locale: points between semicolons group thousands")
            << "m.csv" << QByteArray("1.234;5.678;12\n") << "," << static_cast<int>(Way::Open)
            << GridSnapshot{1, 3, {"1234", "5678", "12"}};
    }
    void readsAsTheProducerMeant() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QString, separator);
        QFETCH(int, way);
        QFETCH(GridSnapshot, expected);
        if (separator == ",") {
            // German writes decimals with a comma. The default is changed before f.open(), and the
            // grid is looked up after it.
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            f.open();
        }
        GridView* a = f.grid("mDataGridA");
        // Grid A and its size boxes start as 1 x 1 holding 9. No row expects that shape, so a way
        // that does nothing cannot pass.
        f.fillGrid("mDataGridA", 1, 1, {"9"});
        f.box("tRowsA")->setText("1");
        f.box("tColumnsA")->setText("1");
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        WriteFile(path, contents);
        switch (static_cast<Way>(way)) {
        case Way::Open: {
            // The dialog is answered with the bare file name, so the remembered folder has to be
            // the one holding the file. The answerer is created before the menu entry is chosen,
            // since its result is checked right after.
            QSettings().setValue("files/lastFolder", folder.path());
            DialogAnswer typer(name);
            f.chooseFromMenu("mDataGridA", 0, 0, "Open...");
            QVERIFY(typer.answered);
            break;
        }
        case Way::Drop: {
            QMimeData files;
            files.setUrls({QUrl::fromLocalFile(path)});
            QVERIFY(Drop(a->viewport(), &files));
            // Waits while events run, so a file read after the drop has returned is still seen
            // before the plain comparisons below.
            QTRY_COMPARE(Snapshot(*a), expected);
            break;
        }
        case Way::Paste:
            // The sample's text goes to the clipboard here, and the file written above plays no
            // part.
            QGuiApplication::clipboard()->setText(QString::fromUtf8(contents));
            a->setFocus(Qt::OtherFocusReason);
            QTest::keySequence(a, QKeySequence::Paste);
            break;
        }
        // Checked before the grid, so a refused sample fails with the message's own words.
        QCOMPARE(MessageTexts(f.takeBoxes()), QStringList());
        QCOMPARE(Snapshot(*a), expected);
        // The last two boxes belong to grid B and must still show 2 x 2 after A has been resized.
        QCOMPARE(f.sizeBoxes(), QStringList({QString::number(expected.rows),
                                             QString::number(expected.cols), "2", "2"}));
    }
};

QTEST_MAIN(ReadersTest)
#include "tst_readers.moc"
