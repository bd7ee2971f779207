// The running version and the check of the product's web site for a newer one.
//
// The site publishes "lastversion.ini" ([App] Version=…); the check downloads it into the
// given folder, where it stays, and compares its version text with the running one. The
// download blocks its caller (the window keeps painting but takes no input) for at most
// the given time limit, and only a complete 2xx answer counts. A check that gets no such
// answer is no answer at all: it fails with "Could not check for a new version: <reason>."
// (the HTTP status, the time-out, the host not reached, an address that is not http or
// https, an answer that names no version) and leaves the older local copy as it was. A
// complete answer that cannot be written is an AppError naming the file (the older copy
// stays).
#pragma once

#include <QString>

// "major.minor.release.build" of this build, from the one version number in CMake.
QString VersionPrograma();

// The time a download may take before it is given up.
constexpr int kLimiteDescargaMs = 5000;

// Downloads the http or https `url` into the file `archivo`; true only when the whole
// body of a 2xx answer arrived within `limiteMs` and was written. Redirects are followed
// unless they go from https to http; a body over 1 MiB is refused. The file is replaced
// whole or not at all: a failed write throws AppError and keeps the older file. When it
// returns false, `motivo` (if given) says why, as the end of a sentence: "the web site
// answered with HTTP status 404", "no answer came within 5 s", "the host "example.org"
// was not found", …
bool DescargarArchivo(const QString &url, const QString &archivo, int limiteMs = kLimiteDescargaMs,
                      QString *motivo = nullptr);

// Downloads `sitioWeb` (the WebSite setting, or the product's own address) +
// "lastversion.ini" into `carpeta` + "lastversion.ini" and returns true exactly when that
// file names a version in [App] Version that differs, as text, from `version`; false when
// it names the running one. A site address without a final "/" gets one. A download that
// fails, a site address that is not http or https, and an answer without a version throw
// AppError("Could not check for a new version: <reason>."); an older copy stays as it was.
bool HayVersionNueva(const QString &version, const QString &sitioWeb, const QString &carpeta,
                     int limiteMs = kLimiteDescargaMs);
