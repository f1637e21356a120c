// The socket's words: the pages' protocol.js says what the server's tables
// say, and a page's message reads as its action, or as the fault its error
// answer names.
#include "display/model/orders.h"
#include "display/server/screen_protocol.h"
#include "display/store/card_columns.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace vantro;

namespace {

// The quoted words of `const NAME = Object.freeze({ … })`, in order.
QStringList WordsOf(const QString &script, const QString &name)
{
    // The object's body is captured up to the first closing brace, so each frozen object in
    // protocol.js has to stay flat, with no nested braces.
    const QRegularExpression block(QStringLiteral("const %1 = Object\\.freeze\\(\\{([^}]*)\\}\\)").arg(name));
    const QRegularExpressionMatch match = block.match(script);
    // A missing object becomes a one-entry list holding this message rather than an empty list, so
    // the QCOMPARE fails and shows which name protocol.js lacks.
    if (!match.hasMatch())
        return {QStringLiteral("no %1 in protocol.js").arg(name)};
    QStringList words;
    // Only the quoted value after each colon is kept, and the key is ignored; each value is taken
    // up to the next double quote, in source order.
    const QRegularExpression word(QStringLiteral(":\\s*\"([^\"]*)\""));
    for (auto it = word.globalMatch(match.captured(1)); it.hasNext();)
        words << it.next().captured(1);
    return words;
}

} // namespace

// Checks that the pages and the server agree on the socket's vocabulary, and shows how
// ReadScreenRequest turns each raw message into either a request or a fault.
class TestScreenProtocol : public QObject {
    Q_OBJECT

private slots:
    // QStringList comparison is ordered, so each frozen object in the page script must list its
    // words in the same order as the matching server table's Texts().
    void pagesUseTheServersWords()
    {
        QFile file(QStringLiteral(":/cozinha/protocol.js"));
        // The script is read from the Qt resource system, so this fails if protocol.js is not
        // compiled into the test's resources.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString script = QString::fromUtf8(file.readAll());
        QCOMPARE(WordsOf(script, QStringLiteral("Action")), kScreenActions.Texts());
        QCOMPARE(WordsOf(script, QStringLiteral("Message")), kServerMessages.Texts());
        QCOMPARE(WordsOf(script, QStringLiteral("CardState")), kCardStates.Texts());
        QCOMPARE(WordsOf(script, QStringLiteral("ItemState")), kItemStates.Texts());
        QCOMPARE(WordsOf(script, QStringLiteral("CardProgress")), kCardProgress.Texts());
    }

    void requestRead_data()
    {
        QTest::addColumn<QByteArray>("message");
        // Fields are joined by single spaces and cards by commas, so no cards leaves two spaces:
        // "pronto 41  0 0" is action pronto, id 41, no cards, not hidden, ref 0.
        QTest::addColumn<QString>("read"); // "action id cards hidden ref", or "! ref fault"
        QTest::addRow("item done") << QByteArray(R"({"acao":"pronto","id":41})") << "pronto 41  0 0";
        QTest::addRow("bump with its ref") << QByteArray(R"({"acao":"baixar","id":7,"ref":3})") << "baixar 7  0 3";
        QTest::addRow("item one step back") << QByteArray(R"({"acao":"voltar","id":42})") << "voltar 42  0 0";
        QTest::addRow("rush") << QByteArray(R"({"acao":"urgente","id":8})") << "urgente 8  0 0";
        // Ciente requires an id, so leaving it out is a fault, not an id of 0.
        QTest::addRow("Ciente without its card")
            << QByteArray(R"({"acao":"ciente"})") << "! 0 \"id\" de \"ciente\" fora de 1 a 2147483647";
        // Desfazer takes no id, and the id reads as 0 without a fault.
        QTest::addRow("undo, no id") << QByteArray(R"({"acao":"desfazer"})") << "desfazer 0  0 0";
        QTest::addRow("deliver") << QByteArray(R"({"acao":"entregar","cartoes":[3,4]})") << "entregar 0 3,4 0 0";
        QTest::addRow("seen") << QByteArray(R"({"acao":"visto","cartoes":[9]})") << "visto 0 9 0 0";
        QTest::addRow("heartbeat, hidden") << QByteArray(R"({"acao":"sinal","escondida":true})") << "sinal 0  1 0";
        QTest::addRow("largest id") << QByteArray(R"({"acao":"baixar","id":2147483647})") << "baixar 2147483647  0 0";
        // An unknown action still carries the message's ref (5 here) in its fault, so the page can
        // match the error to the request it sent.
        QTest::addRow("unknown action") << QByteArray(R"({"acao":"voar","id":1,"ref":5})")
                                        << "! 5 ação desconhecida: \"voar\"";
        QTest::addRow("action in other case")
            << QByteArray(R"({"acao":"BAIXAR","id":1})") << "! 0 ação desconhecida: \"BAIXAR\"";
        // A non-text or missing acao reads as an empty action name, and the fault quotes it as "".
        QTest::addRow("action not text") << QByteArray(R"({"acao":1})") << "! 0 ação desconhecida: \"\"";
        QTest::addRow("no action") << QByteArray(R"({"id":1})") << "! 0 ação desconhecida: \"\"";
        QTest::addRow("not JSON") << QByteArray("baixar 1") << "! 0 mensagem não é um objeto JSON";
        QTest::addRow("a list") << QByteArray("[1]") << "! 0 mensagem não é um objeto JSON";
        QTest::addRow("no id") << QByteArray(R"({"acao":"baixar"})")
                               << "! 0 \"id\" de \"baixar\" fora de 1 a 2147483647";
        // 2147483648 is one past the largest 32-bit signed int, so the id range ends at
        // 2147483647.
        QTest::addRow("id past the key") << QByteArray(R"({"acao":"baixar","id":2147483648})")
                                         << "! 0 \"id\" de \"baixar\" fora de 1 a 2147483647";
        // A fractional id and a quoted id are both reported as out of range rather than as a wrong
        // type.
        QTest::addRow("id not whole") << QByteArray(R"({"acao":"pronto","id":1.5})")
                                      << "! 0 \"id\" de \"pronto\" fora de 1 a 2147483647";
        QTest::addRow("id as text") << QByteArray(R"({"acao":"recuperar","id":"7"})")
                                    << "! 0 \"id\" de \"recuperar\" fora de 1 a 2147483647";
        QTest::addRow("no cards") << QByteArray(R"({"acao":"entregar","cartoes":[]})")
                                  << "! 0 \"cartoes\" de \"entregar\" não é uma lista de 1 a 200 cartões";
        // Builds the ids 1 through 201, one card past the 200 a list may hold.
        QByteArray many = R"({"acao":"visto","cartoes":[1)";
        for (int id = 2; id <= 201; ++id)
            many += ',' + QByteArray::number(id);
        QTest::addRow("201 cards") << many + "]}"
                                   << "! 0 \"cartoes\" de \"visto\" não é uma lista de 1 a 200 cartões";
        // A single bad card (0 here) is reported on its own, with a message that differs from the
        // one for a list of the wrong length.
        QTest::addRow("a card out of range")
            << QByteArray(R"({"acao":"visto","cartoes":[1,0]})") << "! 0 cartão de \"visto\" fora de 1 a 2147483647";
        // A negative ref is refused and cannot be echoed, so the fault's ref is 0.
        QTest::addRow("ref not whole") << QByteArray(R"({"acao":"baixar","id":1,"ref":-2})")
                                       << "! 0 \"ref\" não é um número inteiro positivo";
    }
    void requestRead()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, read);
        // The result holds exactly one alternative: a RequestFault whose ref and text form the "!"
        // line, or a ScreenRequest.
        const std::variant<ScreenRequest, RequestFault> result = ReadScreenRequest(message);
        if (const auto *fault = std::get_if<RequestFault>(&result)) {
            QCOMPARE(QStringLiteral("! %1 %2").arg(fault->ref).arg(fault->text), read);
            return;
        }
        const ScreenRequest &request = std::get<ScreenRequest>(result);
        QStringList cards;
        for (const long long id : request.cardIds)
            cards << QString::number(id);
        // The action is turned back into its protocol word with kScreenActions, and hidden is
        // printed as 0 or 1 so it matches the data column.
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(kScreenActions.Text(request.action))
                     .arg(request.id)
                     .arg(cards.join(QLatin1Char(',')))
                     .arg(int(request.hidden))
                     .arg(request.ref),
                 read);
    }
};

QTEST_GUILESS_MAIN(TestScreenProtocol)
#include "test_screen_protocol.moc"
