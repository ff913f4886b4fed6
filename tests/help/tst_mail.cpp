#include "SmtpTestServer.h"
#include "data/Settings.h"
#include "help/MailMessage.h"
#include "help/MailSender.h"
#include "help/MailSettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The accents in nome and tipo make the byte count differ from the character count, and the bare
// line feed in the default text has to be converted for mail. destino equals the one in Config, so
// the tests do not show which of the two the sender uses.
MailMessage Mensagem(const QString& texto = QStringLiteral("Linha um\nLinha dois"))
{
    MailMessage m;
    m.nome = QStringLiteral("José da Silva");
    m.email = QStringLiteral("jose@empresa.com.br");
    m.destino = QStringLiteral("suporte@tarvo.test");
    m.tipo = QStringLiteral("bug´s (Defeito Ocorrido)");
    m.serial = QStringLiteral("3735928559");
    m.texto = texto;
    return m;
}

// tempo is in seconds. Fields not set here keep the defaults of MailSettings, so a test about TLS,
// a login or a certificate sets those itself.
MailSettings Config(int porta, int tempo = 20)
{
    MailSettings s;
    s.servidor = QStringLiteral("127.0.0.1");
    s.destino = QStringLiteral("suporte@tarvo.test");
    s.porta = porta;
    s.tempoLimite = tempo;
    return s;
}

// Blocks until the send has ended. The cancel object is local and nobody else can reach it, so a
// stalled server is left only through the time limit.
MailResult Envia(const MailSettings& s, const MailMessage& m)
{
    MailCancel cancel;
    return MailSender::Envia(s, m, cancel);
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. Column names and types must match the QFETCH lines. No state is kept in the class,
// so rows and tests can run alone or in another order.
class TestMail : public QObject {
    Q_OBJECT

private slots:
    void validaEmail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valido");
        QTest::newRow("six characters") << "a@b.co" << false;
        QTest::newRow("seven characters") << "a@b.com" << true;
        QTest::newRow("usual") << "jose@empresa.com.br" << true;
        QTest::newRow("blank inside") << "jose silva@empresa.com" << false;
        QTest::newRow("leading blank") << " jose@empresa.com" << false;
        QTest::newRow("trailing blank") << "jose@empresa.com " << false;
        QTest::newRow("no @") << "jose.empresa.com" << false;
        QTest::newRow("no dot") << "jose@empresacom" << false;
        // SMTP commands end at the line break, so an address holding one would turn into a second
        // command, here another recipient.
        QTest::newRow("line feed") << "jose@empresa.com\nRCPT TO:<x@y.z>" << false;
        QTest::newRow("carriage return") << "jose@empresa.com\r" << false;
        QTest::newRow("tab") << "jose\t@empresa.com" << false;
        QTest::newRow("empty") << "" << false;
    }
    void validaEmail()
    {
        QFETCH(QString, email);
        QFETCH(bool, valido);
        QCOMPARE(Valida_Email(email), valido);
    }

    void corpoLinhaALinha()
    {
        // Holds the three kinds of line end, LF, CR LF and a lone CR. Each must become exactly one
        // CR LF: taking CR LF as two breaks would put an empty line after Segunda.
        const MailMessage m = Mensagem(QStringLiteral("Primeira\nSegunda\r\nTerceira\rQuarta\n"));
        // The empty line separates the headers from the body, which opens with the name and
        // serial. After Quarta come two CR LF pairs, one more than the text itself ends with.
        QCOMPARE(m.corpo(), QByteArray("FROM: José da Silva < jose@empresa.com.br > \r\n"
                                       "TO: Sr. Analista <suporte@tarvo.test>\r\n"
                                       "SUBJECT: Sugestões do Sistema Tarvo - bug´s (Defeito "
                                       "Ocorrido)\r\n"
                                       "\r\n"
                                       "José da Silva 3735928559\r\n"
                                       "Primeira\r\nSegunda\r\nTerceira\r\nQuarta\r\n\r\n"));
    }

    void linhaLongaQuebrada()
    {
        QString paragrafo;
        // One "ação " is 5 characters but 7 bytes in UTF-8, so this part is 2000 characters and
        // 2800 bytes. A limit counted in characters would let lines grow too long. The 1500 x that
        // follow have no blank, so they must be cut inside the word.
        for (int i = 0; i < 400; ++i)
            paragrafo += QStringLiteral("ação ");
        paragrafo += QString(1500, u'x');
        const QByteArray corpo = Mensagem(paragrafo).corpo();
        const QList<QByteArray> linhas = corpo.split('\n');
        // SMTP allows 998 bytes of text before CR LF. Splitting at LF leaves the CR on the piece,
        // hence 999.
        for (const QByteArray& l : linhas)
            QVERIFY2(l.size() <= 999, l.left(40).constData());
        // Broken at blanks where there are blanks, and never inside a character.
        QString junto = QString::fromUtf8(corpo).section(QStringLiteral("3735928559\r\n"), 1);
        // fromUtf8 puts a replacement character where bytes are invalid, so a character cut in two
        // by a line break would not convert back to the same bytes.
        QVERIFY(QString::fromUtf8(corpo).toUtf8() == corpo);
        junto.remove(QStringLiteral("\r\n"));
        QString esperado = paragrafo;
        // A break may use up a blank or keep it, so blanks are left out on both sides. The other
        // characters must all be there, in order.
        QCOMPARE(junto.remove(u' '), esperado.remove(u' '));
    }

    // A long name folds before a blank: no piece of it starts a header line of its own.
    void cabecalhoLongoDobrado()
    {
        MailMessage m = Mensagem();
        // "FROM: " and 990 letters make 996 bytes, which fit in 998. The next word with its blank
        // would bring that to 1013, so the fold has to come right before Reply-To.
        m.nome = QString(990, u'a') + QStringLiteral(" Reply-To:x@y.com Bcc:todos@y.com");
        QVERIFY2(m.problema().isEmpty(), qPrintable(m.problema()));
        const QByteArray corpo = m.corpo();
        const QByteArray cabecalho = corpo.left(corpo.indexOf("\r\n\r\n"));
        const QList<QByteArray> linhas = cabecalho.split('\n');
        // Two lines for the folded FROM, one for TO and one for SUBJECT. A fifth would mean that
        // part of the name had become a header.
        QCOMPARE(linhas.size(), 4);
        for (const QByteArray& l : linhas)
            QVERIFY2(l.size() <= 999, l.left(40).constData());
        QVERIFY(linhas[0].startsWith("FROM: "));
        // The leading blank is what marks a line as the continuation of the header above it.
        QVERIFY(linhas[1].startsWith(' '));
        QVERIFY(linhas[2].startsWith("TO: "));
        QVERIFY(linhas[3].startsWith("SUBJECT: "));
        // Unfolded (CR LF before a blank removed), the header is the line it was.
        QByteArray unido = cabecalho.left(cabecalho.indexOf("\r\nTO: "));
        unido.replace("\r\n", "");
        // Only the CR LF is taken out and the blank stays, so folding must neither add nor drop a
        // character compared with cabecalhos().
        QCOMPARE(QString::fromUtf8(unido), m.cabecalhos().first());
    }

    // A word too long to fold is refused, not cut.
    void cabecalhoSemDobraRecusado()
    {
        MailMessage m = Mensagem();
        m.nome = QString(1200, u'a');
        QVERIFY(!m.problema().isEmpty());
        // The server would take this message, so an empty received() shows that the send itself
        // stops on the problem, even when the caller has not asked problema() first.
        SmtpTestServer servidor;
        QVERIFY(servidor.running());
        QVERIFY(!Envia(Config(servidor.port()), m).enviado);
        QVERIFY(servidor.received().empty());
    }

    void quebraNoNomeOuEndereco_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("tipo");
        const QString tipo = QStringLiteral("Comentário");
        // Each row spoils one field and leaves the other two valid, so a failure points at the
        // check for that field. Unchecked, this name would add a Bcc header of its own.
        QTest::newRow("LF in name") << "José\nBcc: todos@empresa.com"
                                    << "jose@empresa.com" << tipo;
        QTest::newRow("CR in name") << "José\r"
                                    << "jose@empresa.com" << tipo;
        QTest::newRow("CRLF in address") << "José"
                                         << "jose@empresa.com\r\nRCPT TO:<x@y.com>" << tipo;
        // The NUL is appended as a QChar because a plain literal converted to QString would end at
        // it, and the row would then test a valid address.
        QTest::newRow("NUL in address")
            << "José" << QStringLiteral("jose@empresa.com") + QChar(0) << tipo;
        QTest::newRow("CRLF in type") << "José"
                                      << "jose@empresa.com"
                                      << "Comentário\r\nBcc: todos@empresa.com";
    }
    void quebraNoNomeOuEndereco()
    {
        QFETCH(QString, nome);
        QFETCH(QString, email);
        QFETCH(QString, tipo);
        MailMessage m = Mensagem();
        m.nome = nome;
        m.email = email;
        m.tipo = tipo;
        QVERIFY(!m.problema().isEmpty());
        SmtpTestServer servidor;
        QVERIFY(servidor.running());
        const MailResult r = Envia(Config(servidor.port()), m);
        QVERIFY(!r.enviado);
        QVERIFY(servidor.received().empty());
    }

    void serialPositivo()
    {
        bool ok = false;
        const QString s = Serial_Volume();
        // Must parse as an unsigned 64-bit number. The second call further down must give the same
        // text, since the serial is written into the message to identify the sender's machine.
        s.toULongLong(&ok);
        QVERIFY2(ok, qPrintable(s));
        QVERIFY(!s.startsWith(u'-'));
        QCOMPARE(Serial_Volume(), s);
    }

    void configuracao_data()
    {
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<int>("porta");
        QTest::addColumn<int>("tls");
        QTest::addColumn<bool>("completa");
        // tls is compared as a number: 0 when the key is absent, 1 for required, 2 for smtps. The
        // port follows from it when not given: 465 for smtps, otherwise 25.
        QTest::newRow("nothing set") << QStringList{} << "" << 25 << 0 << false;
        QTest::newRow("no recipient")
            << QStringList{"server=mail.empresa.com"} << "mail.empresa.com" << 25 << 0 << false;
        // The blanks around the server name are part of the case: they must be trimmed when read.
        QTest::newRow("defaults") << QStringList{"server= mail.empresa.com ",
                                                 "recipient=suporte@empresa.com"}
                                  << "mail.empresa.com" << 25 << 0 << true;
        QTest::newRow("smtps") << QStringList{"server=m.e.com", "recipient=s@e.com", "tls=SMTPS"}
                               << "m.e.com" << 465 << 2 << true;
        QTest::newRow("required, port")
            << QStringList{"server=m.e.com", "recipient=s@e.com", "tls=required", "port=587"}
            << "m.e.com" << 587 << 1 << true;
        // 99999 is above 65535, the highest port. It is replaced by the default 25 and does not
        // make the settings incomplete.
        QTest::newRow("bad port") << QStringList{"server=m.e.com", "recipient=s@e.com",
                                                 "port=99999"}
                                  << "m.e.com" << 25 << 0 << true;
    }
    void configuracao()
    {
        QFETCH(QStringList, linhas);
        QFETCH(QString, servidor);
        QFETCH(int, porta);
        QFETCH(int, tls);
        QFETCH(bool, completa);
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("tarvo.conf"));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[mail]\n" + linhas.join(u'\n').toUtf8() + '\n');
        // Closing writes out the buffered text. Without it Settings could read an empty or partial
        // file.
        f.close();
        const MailSettings m = MailSettings::Le(Settings(arquivo));
        QCOMPARE(m.servidor, servidor);
        QCOMPARE(m.porta, porta);
        QCOMPARE(int(m.tls), tls);
        QCOMPARE(m.problema().isEmpty(), completa);
    }

    void senhaSoDeArquivoDoDono_data()
    {
        QTest::addColumn<int>("permissoes");
        QTest::addColumn<bool>("lida");
        // The password counts only when nobody but the owner can read the file. One extra read
        // bit, as in the next row, is enough to have it ignored.
        QTest::newRow("owner only") << int(QFile::ReadOwner | QFile::WriteOwner) << true;
        QTest::newRow("group reads")
            << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) << false;
        QTest::newRow("all read") << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                         QFile::ReadOther)
                                  << false;
    }
    void senhaSoDeArquivoDoDono()
    {
        QFETCH(int, permissoes);
        QFETCH(bool, lida);
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("tarvo.conf"));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[mail]\nserver=m.e.com\nrecipient=s@e.com\nuser=tarvo\npassword=s3gr3d0\n");
        f.close();
        // Set explicitly, because the permissions of a new file depend on the umask of whoever
        // runs the test.
        QVERIFY(f.setPermissions(QFile::Permissions(permissoes)));
        const MailSettings m = MailSettings::Le(Settings(arquivo));
        QCOMPARE(m.senha, lida ? QStringLiteral("s3gr3d0") : QString());
        // Server and recipient are present in every row, so the problem can only come from a user
        // whose password was not taken. Its text must not reveal that password.
        QCOMPARE(m.problema().isEmpty(), lida);
        QVERIFY(!m.problema().contains(QStringLiteral("s3gr3d0")));
    }

    // What the support desk receives: lines 4 to 9, nothing more, nothing less.
    void mensagemRecebida()
    {
        SmtpTestServer servidor;
        QVERIFY(servidor.running());
        const MailMessage m = Mensagem(QStringLiteral("Tela de entrada travou.\nAo salvar (F5)."));
        const MailResult r = Envia(Config(servidor.port()), m);
        QVERIFY2(r.enviado, qPrintable(r.detalhe));
        const auto recebidas = servidor.received();
        // QCOMPARE wants the same type on both sides, hence size_t(1) and not a plain 1.
        QCOMPARE(recebidas.size(), size_t(1));
        // Compares all bytes, headers included, so an added, lost or re-encoded line would fail
        // here.
        QCOMPARE(recebidas[0].content, m.corpo());
        QCOMPARE(recebidas[0].mailFrom, QStringLiteral("jose@empresa.com.br"));
        QCOMPARE(recebidas[0].rcptTos, QStringList{"suporte@tarvo.test"});
        // It was greeted with EHLO and this machine's name.
        QCOMPARE(recebidas[0].ehlo, QSysInfo::machineHostName());
        QVERIFY(!recebidas[0].tls);
    }

    void linhasDePontoIntactas_data()
    {
        // In SMTP a line with a single dot ends the message. The sender doubles a leading dot and
        // the receiver removes it again, so without the doubling "Antes\n.\nDepois" would stop
        // after Antes and Depois would be read as a command.
        QTest::addColumn<QString>("texto");
        QTest::newRow("lone dot") << "Antes\n.\nDepois";
        QTest::newRow("dot first and last") << ".\nmeio\n.";
        QTest::newRow("dots and more") << "..\n. \n.QUIT\n.\r\n.";
    }
    void linhasDePontoIntactas()
    {
        QFETCH(QString, texto);
        SmtpTestServer servidor;
        QVERIFY(servidor.running());
        const MailMessage m = Mensagem(texto);
        const MailResult r = Envia(Config(servidor.port()), m);
        QVERIFY2(r.enviado, qPrintable(r.detalhe));
        const auto recebidas = servidor.received();
        QCOMPARE(recebidas.size(), size_t(1));
        QCOMPARE(recebidas[0].content, m.corpo());
    }

    void longaAceita()
    {
        SmtpTestServer servidor;
        QVERIFY(servidor.running());
        QString texto;
        // 600 times 8 bytes gives one paragraph of 4800 bytes, far above the 998 of a line, so
        // this sends a broken text through a real connection.
        for (int i = 0; i < 600; ++i)
            texto += QStringLiteral("palavra ");
        const MailMessage m = Mensagem(texto);
        const MailResult r = Envia(Config(servidor.port()), m);
        QVERIFY2(r.enviado, qPrintable(r.detalhe));
        QCOMPARE(servidor.received().at(0).content, m.corpo());
    }

    void servidorRecusa_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::newRow("recipient rejected") << "reject-rcpt";
        QTest::newRow("message rejected") << "reject-data";
        // All the data has gone out here, but no reply confirmed it. Without that confirmation the
        // send must count as failed.
        QTest::newRow("connection dropped after the data") << "drop-data";
    }
    void servidorRecusa()
    {
        QFETCH(QString, modo);
        SmtpTestServer servidor(modo);
        QVERIFY(servidor.running());
        const MailResult r = Envia(Config(servidor.port()), Mensagem());
        QVERIFY(!r.enviado);
        QVERIFY(!r.detalhe.isEmpty());
        QVERIFY(servidor.received().empty());
        // Only this row has a known reply code to look for; it must reach the user's detail text.
        if (modo == u"reject-rcpt")
            QVERIFY2(r.detalhe.contains(QStringLiteral("550")), qPrintable(r.detalhe));
    }

    void servidorInalcancavel()
    {
        const MailResult r = Envia(Config(Porta_Fechada()), Mensagem());
        QVERIFY(!r.enviado);
        QVERIFY(!r.detalhe.isEmpty());
    }

    void semConfiguracao()
    {
        MailSettings s = Config(25);
        s.servidor.clear();
        QVERIFY(!Envia(s, Mensagem()).enviado);
        // Built anew so that only the recipient is missing this time. The message still has its
        // own destino, which must not make up for the one missing in the settings.
        s = Config(25);
        s.destino.clear();
        QVERIFY(!Envia(s, Mensagem()).enviado);
    }

    void servidorParado_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::newRow("never greets") << "stall-greeting";
        QTest::newRow("silent after the data") << "stall-data";
    }
    void servidorParado()
    {
        QFETCH(QString, modo);
        SmtpTestServer servidor(modo);
        QVERIFY(servidor.running());
        QElapsedTimer relogio;
        relogio.start();
        // The limit is 2 seconds, while the check below allows 60, which leaves room for a slow
        // machine and still tells a time limit from an endless wait.
        const MailResult r = Envia(Config(servidor.port(), 2), Mensagem());
        QVERIFY(!r.enviado);
        // The time limit ended it (the server itself would have waited an hour).
        QVERIFY2(relogio.elapsed() < 60 * 1000, qPrintable(r.detalhe));
        QVERIFY(servidor.received().empty());
    }

    void starttlsQuandoOferecido()
    {
        // Declared before the server and so destroyed after it: the folder is still there for as
        // long as the server runs.
        QTemporaryDir dir;
        const QStringList cert = SmtpTestServer::Certificado(dir);
        if (cert.isEmpty())
            QSKIP("the openssl tool could not make a certificate");
        SmtpTestServer servidor(QStringLiteral("accept"), cert);
        QVERIFY(servidor.running());
        MailSettings s = Config(servidor.port());
        // tls stays at its default. The send must move to TLS just because the server offers it,
        // and this file lets the certificate be verified.
        s.caFile = cert.at(1);
        const MailMessage m = Mensagem();
        const MailResult r = Envia(s, m);
        QVERIFY2(r.enviado, qPrintable(r.detalhe));
        const auto recebidas = servidor.received();
        QCOMPARE(recebidas.size(), size_t(1));
        QVERIFY(recebidas[0].tls);
        QCOMPARE(recebidas[0].content, m.corpo());

        // An untrusted certificate is a failure, not a fall back to the clear.
        const MailResult semCa = Envia(Config(servidor.port()), m);
        QVERIFY(!semCa.enviado);
        // Still the one message from the first send: the second left nothing behind, encrypted or
        // not.
        QCOMPARE(servidor.received().size(), size_t(1));
    }

    void tlsExigidoOuLoginSemTls_data()
    {
        QTest::addColumn<bool>("exigido");
        QTest::addColumn<QString>("usuario");
        // Two separate reasons to refuse a plain connection: the settings demand TLS, or there is
        // a user, whose password would travel readable.
        QTest::newRow("tls=required") << true << "";
        QTest::newRow("a login") << false << "tarvo";
    }
    void tlsExigidoOuLoginSemTls()
    {
        QFETCH(bool, exigido);
        QFETCH(QString, usuario);
        SmtpTestServer servidor; // offers no STARTTLS
        QVERIFY(servidor.running());
        MailSettings s = Config(servidor.port());
        if (exigido)
            s.tls = MailSettings::Tls::StartTlsRequired;
        s.usuario = usuario;
        s.senha = QStringLiteral("s3gr3d0");
        const MailResult r = Envia(s, Mensagem());
        QVERIFY(!r.enviado);
        // The detail can be shown on screen, so it must not repeat the password.
        QVERIFY(!r.detalhe.contains(QStringLiteral("s3gr3d0")));
        QVERIFY(servidor.received().empty());
    }

    // Off the calling thread: the reply and the end arrive as signals.
    void envioEmSegundoPlano()
    {
        SmtpTestServer servidor;
        QVERIFY(servidor.running());
        MailSender envio;
        // The spies are connected before start(), so no signal can be missed.
        QSignalSpy respondeu(&envio, &MailSender::serverReplied);
        QSignalSpy terminou(&envio, &MailSender::finished);
        QVERIFY(envio.start(Config(servidor.port()), Mensagem()));
        QVERIFY(envio.busy());
        // One sender carries one message at a time. The count of 1 at the end shows that this
        // refused call sent nothing.
        QVERIFY(!envio.start(Config(servidor.port()), Mensagem()));
        // Runs the event loop, which is needed for signals from the other thread to be delivered
        // here.
        QVERIFY(terminou.wait(30000));
        QVERIFY(!respondeu.isEmpty());
        QCOMPARE(terminou.at(0).at(0).toBool(), true);
        QVERIFY(!envio.busy());
        QCOMPARE(servidor.received().size(), size_t(1));
    }

    void destruidoDuranteOEnvio_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::newRow("never greets") << "stall-greeting";
        QTest::newRow("silent after the data") << "stall-data";
    }
    void destruidoDuranteOEnvio()
    {
        QFETCH(QString, modo);
        SmtpTestServer servidor(modo);
        QVERIFY(servidor.running());
        QElapsedTimer relogio;
        relogio.start();
        {
            // The inner block sets the moment of destruction. With a limit of 3600 seconds and a
            // silent server, only a cancel from the destructor can end the send in time; the 500
            // ms let it get under way first.
            MailSender envio;
            QVERIFY(envio.start(Config(servidor.port(), 3600), Mensagem()));
            QTest::qWait(500);
        }
        // The hour-long limit did not hold the destructor.
        QVERIFY(relogio.elapsed() < 60 * 1000);
    }
};

// Creates an application object without a GUI, enough for the event loop and usable without a
// display. The moc file is included below because the class with Q_OBJECT is defined in this
// source file.
QTEST_GUILESS_MAIN(TestMail)
#include "tst_mail.moc"
