/*
 * Checks the installation folders and the user the check runs as. CheckFolders returns false when
 * the root or its bares folder is missing, because nothing further can be inspected. Otherwise it
 * warns when running as root and checks that both folders are writable. OwnedByThisUser guards the
 * secret files that the later checks read.
 */
#include "check/findings.h"

#include <QFileInfo>
#include <unistd.h>

namespace vantro {

namespace {

const QString kPrepare = QStringLiteral("sudo vantro-interface-prepare");

} // namespace

bool CheckFolders(const InstallRoot &root, Findings &findings)
{
    if (!QFileInfo(root.Root()).isDir()) {
        findings.Fault(QStringLiteral("a pasta de instalação %1 não existe - crie-a com %2 (ou dê outra com --root) e "
                                      "copie para ela a pasta bares da instalação do Windows")
                           .arg(root.Root(), kPrepare));
        return false;
    }
    const QString bares = root.Path(QStringLiteral("bares"));
    if (!QFileInfo(bares).isDir()) {
        findings.Fault(QStringLiteral("%1 não existe - copie para lá a pasta bares da instalação do Windows (os "
                                      "bancos e os arquivos .INI)")
                           .arg(bares));
        return false;
    }
    // The effective user id, which is the one named in the messages below.
    const uint user = geteuid();
    // Running as root is only a warning, and the check goes on.
    if (user == 0)
        findings.Warn(QStringLiteral("verificado como root, que lê e grava tudo - verifique como o usuário que roda "
                                     "o programa: sudo -u vantro vantro-interface --check --root %1")
                          .arg(root.Root()));
    bool writable = true;
    // Both folders are checked, so each unwritable one gets its own fault. The OK line appears
    // only when both pass.
    for (const QString &folder : {root.Root(), bares}) {
        if (access(QFile::encodeName(folder).constData(), W_OK) == 0)
            continue;
        writable = false;
        findings.Fault(QStringLiteral("%1 não pode ser gravada por %2 - o programa grava ali o contador de pedidos, "
                                      "as configurações e o código de pareamento; rode %3")
                           .arg(folder, UserName(user), kPrepare));
    }
    if (writable)
        findings.Ok(QStringLiteral("pasta de instalação %1, gravável por %2").arg(root.Root(), UserName(user)));
    return true;
}

bool OwnedByThisUser(const QString &path, Findings &findings)
{
    const QFileInfo file(path);
    const uint user = geteuid();
    // A missing file has nothing to expose, and root reads any file, so both cases pass.
    if (!file.exists() || user == 0 || file.ownerId() == user)
        return true;
    findings.Fault(QStringLiteral("%1 pertence a %2 e só o dono o lê; %3 não o lê - rode o programa como %2 "
                                  "(VANTRO_USER em /etc/default/vantro-interface) ou: sudo chown %3 %1")
                       .arg(path, UserName(file.ownerId()), UserName(user)));
    return false;
}

} // namespace vantro
