#pragma once

#include <QString>

class SettingsStore;

// Where each outside service is reached: the "audience/services" setting, a
// JSON object by service word, read at every connect; a missing word means
// the service's public address.
QString audienceServiceAddress(const SettingsStore *settings, const QString &service, const QString &publicAddress);

// Adds the authorities of the PEM file named by JORV_TEST_CA_FILE to the
// default TLS configuration, once per process, so local test peers are
// verified rather than waved through.
void installTestAuthorities();
