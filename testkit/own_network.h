#pragma once
// A test function run again in a network of its own: new network, host-name
// and mount namespaces, so addresses, routes, the host name and /etc/hosts
// seen there are the test's alone and the machine's stay as they are.
// Traffic inside goes only to addresses of that namespace.
//
//   if (InOwnNetwork()) { ...assertions on this network...; return; }
//   QVERIFY(RunInOwnNetwork("ip link add v0 type veth peer name v1; ...", "myTest:row"));
#include <QString>

namespace vantro::test {

// Whether this process was started by RunInOwnNetwork.
bool InOwnNetwork();
// Whether this machine lets the test make them (root, unshare and ip
// present, an /etc/hosts to mount over).
bool CanMakeOwnNetwork();
// Runs `setup` (sh, as root) in fresh namespaces whose loopback is up, then
// this test program with the one argument `testFunction` ("name" or
// "name:data tag"); true when it passed, its output logged otherwise.
// hosts: the text of /etc/hosts there (empty: the machine's).
bool RunInOwnNetwork(const QString &setup, const QString &testFunction, const QByteArray &hosts = {});

} // namespace vantro::test
