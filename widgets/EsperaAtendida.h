// Keeping the window alive while a long statement holds the event loop.
//
// A statement runs on the window's own thread (it must: it shares the connection with
// everything else the window does), so while one step of it runs long, SQLite's progress
// hook calls atender() now and then. That handles the events waiting: the window
// repaints and resizes, and the stop controls work, but no other input gets through, so
// nothing the user clicks can start work on the connection in the middle of a step.
// Esc is let through to every widget (the shortcuts that stop listen to it), mouse and
// keys only to the stop controls; the busy cursor shows for as long as the wait lasts.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class EsperaAtendida {
public:
    EsperaAtendida() = default;
    ~EsperaAtendida() { terminar(); }
    EsperaAtendida(const EsperaAtendida &) = delete;
    EsperaAtendida &operator=(const EsperaAtendida &) = delete;

    // The controls that still take input while the window waits.
    void agregarParada(QWidget *w) { paradas_.append(QPointer<QWidget>(w)); }

    // Handles the events waiting, as described above. The first call of a wait puts up
    // the busy cursor. Does nothing inside another call (of any wait).
    void atender();
    // Ends a wait: the busy cursor goes when atender() put it up.
    void terminar();

    // True while atender() is handling events: work that uses the connection waits.
    static bool atendiendo();

private:
    QList<QPointer<QWidget>> paradas_;
    bool cursor_ = false;
};

// Ends a wait when it goes out of scope.
class TramoEspera {
public:
    explicit TramoEspera(EsperaAtendida &e) : e_(e) {}
    ~TramoEspera() { e_.terminar(); }
    TramoEspera(const TramoEspera &) = delete;
    TramoEspera &operator=(const TramoEspera &) = delete;

private:
    EsperaAtendida &e_;
};

// While it lives, Esc anywhere in the program (without modifiers) calls `alEsc` and goes
// no further: how a long read, script or print that holds the event loop is stopped
// whatever has the focus.
class EscEnTodas : public QObject {
public:
    explicit EscEnTodas(std::function<void()> alEsc) : alEsc_(std::move(alEsc)) { qApp->installEventFilter(this); }
    ~EscEnTodas() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() != Qt::Key_Escape || k->modifiers() != Qt::NoModifier)
            return false;
        alEsc_();
        return true;
    }

private:
    std::function<void()> alEsc_;
};
