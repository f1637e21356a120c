// The socket's words: the pages' protocol.js says what the server's tables
// say, and a page's message reads as its action or as none.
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
    const QRegularExpression block(QStringLiteral("const %1 = Object\\.freeze\\(\\{([^}]*)\\}\\)").arg(name));
    const QRegularExpressionMatch match = block.match(script);
    if (!match.hasMatch())
        return {QStringLiteral("no %1 in protocol.js").arg(name)};
    QStringList words;
    const QRegularExpression word(QStringLiteral(":\\s*\"([^\"]*)\""));
    for (auto it = word.globalMatch(match.captured(1)); it.hasNext();)
        words << it.next().captured(1);
    return words;
}

} // namespace

class TestScreenProtocol : public QObject {
    Q_OBJECT

private slots:
    void pagesUseTheServersWords()
    {
        QFile file(QStringLiteral(":/cozinha/protocol.js"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString script = QString::fromUtf8(file.readAll());
        QCOMPARE(WordsOf(script, QStringLiteral("Action")), kScreenActions.Texts());
        QCOMPARE(WordsOf(script, QStringLiteral("Message")), kServerMessages.Texts());
        QCOMPARE(WordsOf(script, QStringLiteral("CardState")), kCardStates.Texts());
        QCOMPARE(WordsOf(script, QStringLiteral("ItemState")), kItemStates.Texts());
        QCOMPARE(WordsOf(script, QStringLiteral("CardProgress")), kCardProgress.Texts());
    }

    void requestFromJson_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("read"); // "action id cards", or "-" for none
        QTest::addRow("item done") << QByteArray(R"({"acao":"pronto","id":41})") << "pronto 41 ";
        QTest::addRow("bump") << QByteArray(R"({"acao":"baixar","id":7})") << "baixar 7 ";
        QTest::addRow("item one step back") << QByteArray(R"({"acao":"voltar","id":42})") << "voltar 42 ";
        QTest::addRow("rush") << QByteArray(R"({"acao":"urgente","id":8})") << "urgente 8 ";
        QTest::addRow("undo, no id") << QByteArray(R"({"acao":"desfazer"})") << "desfazer 0 ";
        QTest::addRow("deliver") << QByteArray(R"({"acao":"entregar","cartoes":[3,4]})") << "entregar 0 3,4";
        QTest::addRow("unknown action") << QByteArray(R"({"acao":"voar","id":1})") << "-";
        QTest::addRow("action in other case") << QByteArray(R"({"acao":"BAIXAR","id":1})") << "-";
        QTest::addRow("action not text") << QByteArray(R"({"acao":1})") << "-";
        QTest::addRow("no action") << QByteArray(R"({"id":1})") << "-";
        QTest::addRow("not JSON") << QByteArray("baixar 1") << "-";
    }
    void requestFromJson()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, read);
        const std::optional<ScreenRequest> request = ScreenRequest::FromJson(QJsonDocument::fromJson(message).object());
        if (!request) {
            QCOMPARE(QStringLiteral("-"), read);
            return;
        }
        QStringList cards;
        for (const long long id : request->cardIds)
            cards << QString::number(id);
        QCOMPARE(QStringLiteral("%1 %2 %3")
                     .arg(kScreenActions.Text(request->action))
                     .arg(request->id)
                     .arg(cards.join(QLatin1Char(','))),
                 read);
    }
};

QTEST_GUILESS_MAIN(TestScreenProtocol)
#include "test_screen_protocol.moc"
