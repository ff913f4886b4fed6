// The write-failure device the backup tests write through: it must fail the way a
// full disk does, or those tests prove nothing.
#include "support/FailDevice.h"

#include <QDataStream>
#include <QTest>

class TestFailDevice : public QObject {
    Q_OBJECT
private slots:
    void writesUpToTheLimitThenFails()
    {
        FailDevice d(8);
        QVERIFY(d.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QCOMPARE(d.write("abcde", 5), qint64(5));
        QCOMPARE(d.write("fghij", 5), qint64(3)); // what fits is kept
        QCOMPARE(d.write("k", 1), qint64(-1));
        QCOMPARE(d.errorString(), QStringLiteral("No space left on device"));
        QCOMPARE(d.data(), QByteArray("abcdefgh"));
    }

    // A writer that checks its stream sees the failure.
    void aStreamReportsIt()
    {
        FailDevice d(100);
        QVERIFY(d.open(QIODevice::WriteOnly));
        QDataStream s(&d);
        s << QByteArray(200, 'x');
        QCOMPARE(s.status(), QDataStream::WriteFailed);
        QVERIFY(d.data().size() <= 100);
    }

    void nothingAtAll()
    {
        FailDevice d(0);
        QVERIFY(d.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QCOMPARE(d.write("a", 1), qint64(-1));
        QCOMPARE(d.write("", 0), qint64(0));
        QVERIFY(d.data().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFailDevice)
#include "tst_fail_device.moc"
