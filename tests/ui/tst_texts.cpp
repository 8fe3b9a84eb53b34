#include "support/WindowFixture.h"

#include "ui/WindowTexts.h"

#include "evaluate/Messages.h"

// Every message the user can meet, as the box shows it: the words exactly as they stand, odd
// capitals and blanks included.
class TextsTest : public WindowTest {
    Q_OBJECT
private slots:
    void messagesReadExactly_data() {
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("an empty or wrong cell")
            << msg::kNumericMatrix << msg::kTitleError << "Enter Numeric Value For The Matrix"
            << "Error";
        QTest::newRow("a grid size out of range")
            << msg::kGridSize << msg::kTitleError
            << "A Matrix Must Have From 1 To 32767 Rows And Columns"
            << "Error";
        QTest::newRow("a result beyond a double")
            << msg::kOutsideDouble << msg::kTitleError << "Result Is Outside The Range Of A Double"
            << "Error";
        QTest::newRow("a result beyond the memory")
            << msg::kTooLarge << msg::kTitleError
            << "The Result Is Too Large For The Memory Of This Computer"
            << "Error";
        QTest::newRow("sizes differ, lower-case and")
            << msg::kSizesMatch << msg::kTitleError
            << "Row and Column Sizes Of The Two Matrices Should Match"
            << "Error";
        QTest::newRow("columns against rows, a leading blank")
            << msg::kColumnsMatchRows << msg::kTitleError
            << " Number Of Columns Of The First Matrix Should Match The Number Of Rows Of The "
               "Second Matrix"
            << "Error";
        QTest::newRow("not square")
            << msg::kSquare << msg::kTitleError << "Input Matrix Should Be A Square Matrix"
            << "Error";
        QTest::newRow("a count that is no number") << msg::kTimesNumeric << msg::kTitleError
                                                   << "Enter Numeric Value For The Number Of Times"
                                                   << "Error";
        QTest::newRow("a count below zero, lower-case value")
            << msg::kTimesNotNegative << msg::kTitleError
            << "Enter A value Greater Than Or Equal To Zero"
            << "Error";
        QTest::newRow("a count above 32766, lower-case value")
            << msg::kTimesAtMost32766 << msg::kTitleError
            << "Enter A value Less Than Or Equal To 32766"
            << "Error";
        QTest::newRow("an exchange number, Row1 in one word")
            << msg::kExchangeNumber << msg::kTitleError << "Enter An Appropriate Value For Row1"
            << "Error";
        QTest::newRow("a singular inverse, titled Message")
            << msg::kInverseZero << msg::kTitleMessage
            << "Cannot Find Inverse As Determinant Is Equal To Zero"
            << "Message";
        QTest::newRow("a rows box that is no number")
            << wintext::kNumericRows << msg::kTitleError << "Enter Numeric Value For Number Of Rows"
            << "Error";
        QTest::newRow("a columns box that is no number")
            << wintext::kNumericColumns << msg::kTitleError
            << "Enter Numeric Value For Number Of Columns"
            << "Error";
        QTest::newRow("a rows box out of range")
            << wintext::kRowsRange << msg::kTitleError << "Enter A Number Of Rows From 1 To 32767"
            << "Error";
        QTest::newRow("a columns box out of range") << wintext::kColumnsRange << msg::kTitleError
                                                    << "Enter A Number Of Columns From 1 To 32767"
                                                    << "Error";
        QTest::newRow("a paste of no numbers")
            << msg::kBlockNoCells << msg::kTitleError << "The Clipboard Holds No Numbers To Paste"
            << "Error";
        QTest::newRow("a pasted block with an empty cell")
            << msg::kBlockEmptyCell << msg::kTitleError
            << "Row {row}, Column {col} Of The Pasted Block Is Empty"
            << "Error";
        QTest::newRow("a pasted block with a cell that is no number")
            << msg::kBlockNotNumber << msg::kTitleError
            << "Row {row}, Column {col} Of The Pasted Block Is Not A Number"
            << "Error";
        QTest::newRow("a pasted block with ragged rows")
            << msg::kBlockRagged << msg::kTitleError
            << "Row {row} Of The Pasted Block Has {cells} Cells Where Row 1 Has {cols}"
            << "Error";
        QTest::newRow("a pasted block too large")
            << msg::kBlockTooLarge << msg::kTitleError
            << "The Pasted Block Does Not Fit In A Grid Of 32767 Rows And 32767 Columns"
            << "Error";
        QTest::newRow("a copy too large")
            << msg::kCopyTooLarge << msg::kTitleError << "The Selection Is Too Large To Copy"
            << "Error";
        QTest::newRow("an undo or redo beyond the memory")
            << wintext::kStepNoMemory << msg::kTitleError
            << "There Is Not Enough Memory To Take This Step"
            << "Error";
        QTest::newRow("a file that cannot be read")
            << msg::kFileCannotRead << msg::kTitleError << "Cannot Read The File {file}"
            << "Error";
        QTest::newRow("a file of no numbers")
            << msg::kFileNoCells << msg::kTitleError << "The File {file} Holds No Numbers"
            << "Error";
        QTest::newRow("a file with an empty cell") << msg::kFileEmptyCell << msg::kTitleError
                                                   << "Row {row}, Column {col} Of {file} Is Empty"
                                                   << "Error";
        QTest::newRow("a file with a cell that is no number")
            << msg::kFileNotNumber << msg::kTitleError
            << "Row {row}, Column {col} Of {file} Is Not A Number"
            << "Error";
        QTest::newRow("a file with ragged rows")
            << msg::kFileRagged << msg::kTitleError
            << "Row {row} Of {file} Has {cells} Cells Where Row 1 Has {cols}"
            << "Error";
        QTest::newRow("a file too large")
            << msg::kFileTooLarge << msg::kTitleError
            << "The Matrix Of {file} Does Not Fit In A Grid Of 32767 Rows And 32767 Columns"
            << "Error";
        QTest::newRow("a coordinate file of too many cells")
            << msg::kFileTooManyCells << msg::kTitleError
            << "The Matrix Of {file} Has Too Many Cells To Open"
            << "Error";
        QTest::newRow("a Matrix Market file without its header")
            << msg::kMarketHeader << msg::kTitleError
            << "Line 1 Of {file} Is Not A Matrix Market Header"
            << "Error";
        QTest::newRow("a complex Matrix Market file")
            << msg::kMarketComplex << msg::kTitleError
            << "The Complex Or Hermitian Matrix Of {file} Cannot Be Read"
            << "Error";
        QTest::newRow("a Matrix Market kind not read")
            << msg::kMarketKind << msg::kTitleError
            << "The Matrix Market Kind Of {file} Cannot Be Read"
            << "Error";
        QTest::newRow("a bad Matrix Market size line")
            << msg::kMarketSize << msg::kTitleError
            << "Line {line} Of {file} Is Not A Matrix Market Size"
            << "Error";
        QTest::newRow("a bad Matrix Market entry")
            << msg::kMarketEntry << msg::kTitleError
            << "Line {line} Of {file} Is Not A Matrix Market Entry"
            << "Error";
        QTest::newRow("a Matrix Market count that differs")
            << msg::kMarketCount << msg::kTitleError
            << "The File {file} Has {found} Entries Where Line {line} Gives {count}"
            << "Error";
        QTest::newRow("a symmetric file not square")
            << msg::kMarketNotSquare << msg::kTitleError
            << "The Symmetric Matrix Of {file} Is Not Square"
            << "Error";
        QTest::newRow("a save at an empty cell")
            << msg::kSaveEmptyCell << msg::kTitleError
            << "Row {row}, Column {col} Is Empty: The Grid Is Not Saved"
            << "Error";
        QTest::newRow("a save at a cell that is no number")
            << msg::kSaveNotNumber << msg::kTitleError
            << "Row {row}, Column {col} Is Not A Number: The Grid Is Not Saved"
            << "Error";
        QTest::newRow("a file that cannot be written")
            << msg::kFileCannotWrite << msg::kTitleError << "Cannot Write The File {file}"
            << "Error";
    }
    void messagesReadExactly() {
        QFETCH(QString, shownText);
        QFETCH(QString, shownTitle);
        QFETCH(QString, text);
        QFETCH(QString, title);
        f.window->Messages().ShowMessage(shownText.toStdString(), shownTitle.toStdString());
        const QList<SeenBox> seen = f.takeBoxes();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().title, title);
        QCOMPARE(seen.first().text, text);
        QCOMPARE(seen.first().buttons, QStringList({"OK"}));
    }

    void aboutBoxReadsExactly() {
        f.window->findChild<QAction*>("mAboutUs")->trigger();
        const QList<SeenBox> seen = f.takeBoxes();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().title, QString("About Us"));
        const QString indent(18, ' ');
        QCOMPARE(seen.first().text, "Lumetra matrix calculator, made by the Lumetra team\r" +
                                        indent + "lumetra@lumetra.example\r" + indent +
                                        "https://www.lumetra.example");
    }
};

QTEST_MAIN(TextsTest)
#include "tst_texts.moc"
