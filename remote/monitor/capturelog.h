#pragma once
// Debug lines of the capture path; enable with QT_LOGGING_RULES="zr.remote.capture.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCapture)
