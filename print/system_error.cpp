/*
 * Turns an errno value into a short Portuguese phrase for the print messages, with its own wording
 * for the failures of ports and printer connections.
 */
#include "print/system_error.h"

#include <cerrno>
#include <cstring>

namespace vantro {

QString SystemErrorText(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("caminho não encontrado");
    case EACCES:
    case EPERM:
        return QStringLiteral("sem permissão de escrita");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("dispositivo desconectado ou sem leitor");
    case EBUSY:
        return QStringLiteral("porta ocupada por outro programa");
    case ENOSPC:
        return QStringLiteral("sem espaço no dispositivo");
    case EPIPE:
    case ECONNRESET:
        return QStringLiteral("a impressora encerrou a conexão");
    case EIO:
        return QStringLiteral("erro de comunicação com o dispositivo");
    }
    // Any other errno falls back to the C library's text, converted from the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace vantro
