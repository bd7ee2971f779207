// A main window built for a test: a temporary program directory (settings, history and
// relative database names live there), scripted prompts, and helpers to start, restart
// and close the window the way a user would.
#pragma once

#include "app/UFPrincipal.h"
#include "common/UComun.h"
#include "support/ScriptedPrompts.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <memory>

class VentanaTest : public ::testing::Test {
protected:
    void SetUp() override { EstablecerDirectorioAplicacion(prog.path()); }
    void TearDown() override {
        w.reset();
        EstablecerDirectorioAplicacion(QString());
    }

    TFPrincipal &iniciar(const QStringList &args = {}) {
        w.reset();
        w = std::make_unique<TFPrincipal>(args);
        return *w;
    }
    // Closes through the window's own close (confirmation answered `si`); returns
    // whether the window accepted to close.
    bool cerrar(bool si = true) {
        p.siConfirmar(si);
        const bool cerrada = w->close();
        if (cerrada)
            w.reset();
        return cerrada;
    }
    TFPrincipal &reiniciar(const QStringList &args = {}) {
        cerrar(true);
        return iniciar(args);
    }
    // A database file in the program directory, made with plain SQL.
    QString base(const QString &name, std::initializer_list<const char *> sql = {"CREATE TABLE t(a)"}) {
        const QString path = prog.file(name);
        crearBase(path, sql);
        return path;
    }
    QString ini() const { return prog.file(QStringLiteral("tarnwick.ini")); }

    TempDir prog;
    ScriptedPrompts p;
    PromptsScope scope{&p};
    std::unique_ptr<TFPrincipal> w;
};
