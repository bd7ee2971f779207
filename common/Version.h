// The running version and the check of the product's web site for a newer one.
//
// The site publishes "lastversion.ini" ([App] Version=…); the check downloads it into the
// given folder, where it stays, and compares its version text with the running one. The
// download blocks its caller (the window keeps painting but takes no input) for at most
// the given time limit, and only a complete 2xx answer counts: any error, time-out or
// HTTP error status gives false and leaves the older local copy as it was. A complete
// answer that cannot be written is an AppError naming the file (the older copy stays).
#pragma once

#include <QString>

// "major.minor.release.build" of this build, from the one version number in CMake.
QString VersionPrograma();

// The time a download may take before it is given up.
constexpr int kLimiteDescargaMs = 5000;

// Downloads the http or https `url` into the file `archivo`; true only when the whole
// body of a 2xx answer arrived within `limiteMs` and was written. Redirects are followed
// unless they go from https to http; a body over 1 MiB is refused. The file is replaced
// whole or not at all: a failed write throws AppError and keeps the older file.
bool DescargarArchivo(const QString &url, const QString &archivo, int limiteMs = kLimiteDescargaMs);

// Downloads `sitioWeb` + "lastversion.ini" into `carpeta` + "lastversion.ini" and returns
// true exactly when that file names a version in [App] Version that is not empty and
// differs, as text, from `version`. A failed download gives false and leaves an older
// copy as it was. A site address without a final "/" gets one.
bool HayVersionNueva(const QString &version, const QString &sitioWeb, const QString &carpeta,
                     int limiteMs = kLimiteDescargaMs);
