// A buffered writer over ArchivoSeguro for files made of many short lines (result files,
// SQL scripts): text is collected in one buffer and handed to the file in pieces of about
// 1 MiB, so a file of millions of lines costs a few hundred writes and memory stays flat.
// Every line ends with CR LF. Errors are ArchivoSeguro's: they throw on the write that
// fails.
#pragma once

#include "common/ArchivoSeguro.h"

#include <QByteArray>

class SalidaArchivo {
public:
    static constexpr qsizetype kFlushBytes = 1 << 20;

    explicit SalidaArchivo(ArchivoSeguro &file) : file_(file) { buf_.reserve(kFlushBytes + 64 * 1024); }

    void add(const char *p, qsizetype n) { buf_.append(p, n); }
    void add(const QByteArray &b) { buf_.append(b); }
    void add(char c) { buf_.append(c); }
    // The buffer itself, for code that formats straight into it.
    QByteArray &buffer() { return buf_; }

    // Ends a line (CR LF); a full buffer goes to the file.
    void finItem() {
        buf_.append("\r\n", 2);
        if (buf_.size() >= kFlushBytes)
            flush();
    }

    // Hands what is buffered to the file (call once more before ArchivoSeguro::confirmar).
    void flush() {
        if (buf_.isEmpty())
            return;
        file_.escribir(buf_);
        // truncate keeps the buffer (clear would free it): a fresh buffer per flush cost
        // a page fault for every 4 KiB written.
        buf_.truncate(0);
    }

protected:
    QByteArray buf_;

private:
    ArchivoSeguro &file_;
};
