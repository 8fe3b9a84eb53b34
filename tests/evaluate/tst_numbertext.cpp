/*
 * Checks one case: IsNumericText accepts the one-digit text "1".
 */
#include "evaluate/NumberText.h"

#include <QtTest>

class NumberTextTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(IsNumericText("1")); }
};

QTEST_APPLESS_MAIN(NumberTextTest)
#include "tst_numbertext.moc"
