/*
 * Builds the lines of a test page from a port path. After a title, it shows the parsed port, its
 * mode (plain text, or ESC/POS with code page, cut and beeps), its column count and a ruler that
 * wide. It ends with accented Portuguese samples and a hint to change the code page when they
 * print wrong.
 */
#include "print/test_page.h"

#include "config/port_path.h"

namespace vantro {

namespace {

QString ModeLine(const PortPath &port)
{
    // A port without ESC/POS settings prints plain text, so there is no code page, cut or beep to
    // show.
    if (!port.escPos)
        return QStringLiteral("Texto simples, Windows-1252");
    const QString cut = port.escPos->cut == CutMode::Full      ? QStringLiteral("corte total")
                        : port.escPos->cut == CutMode::Partial ? QStringLiteral("corte parcial")
                                                               : QStringLiteral("sem corte");
    const QString beeps = port.escPos->beeps > 0 ? QStringLiteral(", %1 bipe(s)").arg(port.escPos->beeps)
                                                 : QStringLiteral(", sem bipe");
    return QStringLiteral("ESC/POS, codepage %1 (tabela %2), %3%4")
        .arg(port.escPos->codePage.number)
        .arg(port.escPos->codePage.escPosTable)
        .arg(cut, beeps);
}

// ----+----1----+----2 ... : shows whether a full line fits the paper.
QString Ruler(int columns)
{
    QString ruler;
    for (int column = 1; column <= columns; ++column)
        ruler += column % 10 == 0 ? QChar(u'0' + column / 10 % 10) : column % 5 == 0 ? QChar(u'+') : QChar(u'-');
    return ruler;
}

} // namespace

QStringList TestPageLines(const QString &portPath)
{
    // ParsePortPath throws InvalidPortPath for a path that does not parse, before any line is
    // built.
    const PortPath port = ParsePortPath(portPath);
    return {QStringLiteral("PÁGINA DE TESTE"),
            QStringLiteral("Porta: ") + port.Display(),
            ModeLine(port),
            QStringLiteral("Colunas: %1").arg(port.columns),
            Ruler(port.columns),
            QStringLiteral("á à â ã é ê í ó ô õ ú ü ç"),
            QStringLiteral("Á À Â Ã É Ê Í Ó Ô Õ Ú Ü Ç"),
            QStringLiteral("Feijão, maçã, pão, açaí, café"),
            QStringLiteral("Acentos errados? Troque o codepage."),
            QString()};
}

} // namespace vantro
