// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PrivateBusDaemon.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>
#include <vector>

// A message bus of the test's own that stands in for the system bus, with python-dbusmock's
// stand-ins for system services on it.
class MockSystemBus
{
public:
    MockSystemBus() = default;
    MockSystemBus(const MockSystemBus&) = delete;
    MockSystemBus& operator=(const MockSystemBus&) = delete;
    ~MockSystemBus();

    // Starts the bus with no service on it; false when it does not start.
    bool start();
    QString address() const { return m_bus.address(); }
    // Starts dbusmock's template (such as "networkmanager") and waits until it owns
    // busName; false when it does not.
    bool addTemplate(const QString& name, const QString& busName);
    // Calls one of a stand-in's methods; false on an error reply.
    bool call(const QString& service, const QString& path, const QString& interface,
              const QString& method, const QVariantList& arguments);

private:
    QTemporaryDir m_dir;
    nuv::test::PrivateBusDaemon m_bus;
    std::vector<std::unique_ptr<QProcess>> m_services;
};
