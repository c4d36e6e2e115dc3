#pragma once

#include <QString>

#include <exception>

// The one sentence the user sees for a failed account call: by the service's code, a
// network failure apart, anything else the general text.
QString accountErrorMessage(std::exception_ptr error);
