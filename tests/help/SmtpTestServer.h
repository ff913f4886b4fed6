/*
 * Runs a Python SMTP server as a child process for the length of one test. The constructor starts
 * it and waits for the line on its standard output that gives the port; received() then parses the
 * file of accepted messages afresh at each call, so a test asks after the sending has ended. The
 * destructor closes the child's input and kills it if it lingers. Two helpers stand apart: one
 * makes a certificate, the other picks a port that was just released.
 */
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

// A real SMTP server (aiosmtpd) for one test, on a free local port; see smtp_server.py
// for its modes. What it accepted is read back with received().
class SmtpTestServer {
public:
    struct Message {
        QString mailFrom;
        QStringList rcptTos;
        QByteArray content;
        bool tls = false;
        QString ehlo;
    };

    explicit SmtpTestServer(const QString& mode = QStringLiteral("accept"),
                            const QStringList& extra = {})
    {
        out_ = dir_.filePath(QStringLiteral("received.jsonl"));
        // A set variable wins even when its value is empty, since only its presence is tested.
        const QString python = qEnvironmentVariableIsSet("TARVO_TEST_PYTHON")
                                   ? qEnvironmentVariable("TARVO_TEST_PYTHON")
                                   : QStringLiteral("/usr/bin/python3");
        // Only the error channel goes through to the test's output; standard output stays here,
        // because the port is read from it.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(python,
                       QStringList{QStringLiteral(TARVO_SOURCE_DIR "/tests/help/smtp_server.py"),
                                   QStringLiteral("--mode"), mode, QStringLiteral("--out"), out_} +
                           extra);
        // No exception on failure: port_ keeps 0 and running() answers false.
        if (!process_.waitForStarted(10000))
            return;
        // Waits for a whole line, not just for some bytes, in steps of one second and for about 20
        // seconds at most; a child that dies early ends the loop at once.
        QDeadlineTimer prazo(20000);
        while (process_.state() == QProcess::Running && !process_.canReadLine() &&
               !prazo.hasExpired())
            process_.waitForReadyRead(1000);
        const QByteArray linha = process_.readLine().trimmed();
        // "PORT 2525" gives 2525, the text after the first five characters. Any other line leaves
        // 0.
        if (linha.startsWith("PORT "))
            port_ = linha.mid(5).toInt();
    }
    ~SmtpTestServer()
    {
        process_.closeWriteChannel();
        // The second wait lets the killed child be collected before process_ is destroyed.
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int port() const { return port_; }
    bool running() const { return port_ > 0; }

    // A file that cannot be opened gives an empty list, the same as no mail, so running() is what
    // tells the two apart.
    std::vector<Message> received() const
    {
        std::vector<Message> r;
        QFile f(out_);
        if (!f.open(QIODevice::ReadOnly))
            return r;
        while (!f.atEnd()) {
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            Message m;
            m.mailFrom = o.value(u"mail_from").toString();
            for (const auto& v : o.value(u"rcpt_tos").toArray())
                m.rcptTos << v.toString();
            // Base64 carries the raw bytes through JSON, line ends included, so that a test can
            // compare them exactly.
            m.content = QByteArray::fromBase64(o.value(u"content").toString().toLatin1());
            m.tls = o.value(u"tls").toBool();
            m.ehlo = o.value(u"ehlo").toString();
            r.push_back(m);
        }
        return r;
    }

    // A self-signed certificate for 127.0.0.1, made with the openssl tool; the
    // arguments that give it to the server.
    static QStringList Certificado(const QTemporaryDir& dir)
    {
        // Both files live in the caller's directory, which must outlast the server that reads
        // them. An empty list means that openssl failed.
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                       key, QStringLiteral("-out"), cert});
        openssl.waitForFinished(30000);
        if (openssl.exitCode() != 0 || !QFile::exists(cert))
            return {};
        return {QStringLiteral("--cert"), cert, QStringLiteral("--key"), key};
    }

private:
    // Declared before process_ and so destroyed after it: the directory goes only once the child
    // has ended.
    QTemporaryDir dir_;
    QString out_;
    QProcess process_;
    int port_ = 0;
};

// A local port where nothing listens.
inline int Porta_Fechada()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    // Read before close(), after which serverPort() gives 0.
    const int p = s.serverPort();
    s.close();
    return p;
}
