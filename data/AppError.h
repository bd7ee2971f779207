// The one exception type of the program. Errors travel up to the user command that
// started the work, carrying the text the user will read (SQLite's own message for a
// database error, the system's text for a file error). Commands either show it with a
// prefix of their own or leave it to the application's default error report.
#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

class AppError : public std::exception {
public:
    explicit AppError(QString text) : text_(std::move(text)), utf8_(text_.toUtf8()) {}
    const QString &texto() const noexcept { return text_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QByteArray utf8_;
};
