#pragma once

#include <QString>

#include <functional>

namespace pax::IPutilities {

// A one-button alert: type (2 caution), message, explanation. Empty: SystemAlerts::SystemAlert.
using alertFunction =
    std::function<void(qint32 type, const QString& message, const QString& explanation)>;

// The decimal value of a field's digits; digits beyond the 32-bit range clamp to it, so an
// overlong number fails a bound instead of wrapping into it. Empty text: 0.
qint32 decimalValue(const QString& digits);

// True for a port from 1024 to 65535; a refusal shows its caution alert when alert is true.
bool IPutilsValidatePort(qint32 port, bool alert, const alertFunction& show = {});

// True when the text holds four dot-separated numbers, each below 256, anywhere in it (text
// around them, a fifth number and leading zeros pass). A refusal alerts when alert is true.
bool IPutilsValidateIPAddress(const QString& address, bool alert, const alertFunction& show = {});

// True when address has the range form and rangeEnd is empty or a number from the address's
// last number to 255. prefix ("192.168.1.") and start are set as soon as the address has the
// range form, before rangeEnd is looked at; without the form: false, no alert, both untouched.
// A bad end alerts when alert is true. Failures inside travel to the caller.
bool IPutilsValidateIPrange(const QString& address, const QString& rangeEnd, bool alert,
                            QString& prefix, qint32& start, const alertFunction& show = {});

} // namespace pax::IPutilities
