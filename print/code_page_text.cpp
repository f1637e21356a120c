/*
 * Converts ticket text to a printer's code page. Control characters become blanks, the text goes
 * to UTF-8, and iconv converts it. Each sequence iconv rejects becomes one '?', and conversion
 * then resumes after it.
 */
#include "print/code_page_text.h"

#include "print/dispatch.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace vantro {

namespace {

class Converter {
public:
    // A code page iconv does not know throws PrintError before any text is touched; the descriptor
    // is closed with the converter.
    explicit Converter(const CodePage &page) : handle_(iconv_open(page.iconvName, "UTF-8"))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw PrintError(QStringLiteral("Código de página %1 indisponível neste computador").arg(page.number));
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    iconv_t Handle() const { return handle_; }

private:
    iconv_t handle_;
};

QString WithoutControls(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return text;
}

// Bytes in the UTF-8 sequence that starts with this byte.
size_t SequenceLength(unsigned char lead)
{
    // Lead bytes below 0xC0, ASCII or a stray continuation byte, count as one: 0x41 gives 1, 0xC3
    // gives 2, 0xE2 gives 3, 0xF0 gives 4.
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

} // namespace

QByteArray EncodeForPrinter(const QString &text, const CodePage &page)
{
    Converter converter(page);
    QByteArray input = WithoutControls(text).toUtf8();
    QByteArray output(input.size() + 1, Qt::Uninitialized); // single-byte pages never grow the text
    char *in = input.data();
    size_t inLeft = size_t(input.size());
    char *out = output.data();
    size_t outLeft = size_t(output.size());
    while (inLeft > 0) {
        // A full conversion ends the loop. On failure, EILSEQ means the page lacks the character
        // at in; any other error throws.
        if (iconv(converter.Handle(), &in, &inLeft, &out, &outLeft) != size_t(-1))
            break;
        if (errno != EILSEQ)
            throw PrintError(QStringLiteral("Falha ao converter o texto para o código de página %1").arg(page.number));
        // The whole sequence is skipped and one '?' written, so a three-byte character the page
        // lacks takes one output byte.
        const size_t skip = std::min(inLeft, SequenceLength(static_cast<unsigned char>(*in)));
        in += skip;
        inLeft -= skip;
        *out++ = '?';
        --outLeft;
    }
    // Drops the unused room of a buffer sized to the UTF-8 input plus one.
    output.truncate(out - output.data());
    return output;
}

} // namespace vantro
