// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SCOPEDENV_H
#define SCOPEDENV_H

#include <QByteArray>
#include <QtGlobal>

// Sets an environment variable for one test, or unsets it when given a null
// value, and puts the old state back when it goes out of scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

#endif
