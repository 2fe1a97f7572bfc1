// SPDX-License-Identifier: GPL-3.0-or-later
#include "DroppedVideo.h"

#include <QFileInfo>
#include <QObject>
#include <QList>
#include <QMimeData>
#include <QUrl>

// Both functions reduce outside input to one existing file's path or an empty string; only the
// command line one says why it refused, through its list.
QString droppedVideo(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return {};
    const QString path = urls.constFirst().toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

QString argumentVideo(const QStringList &arguments, QStringList &ignored)
{
    // Cleared first, so the list never carries messages over from an earlier call.
    ignored.clear();
    if (arguments.size() > 1) {
        for (const QString &argument : arguments)
            ignored << QObject::tr("%1: only one video can be opened at a time").arg(argument);
        return {};
    }
    if (arguments.isEmpty())
        return {};
    const QString &argument = arguments.constFirst();
    // A plain path such as /tmp/a.mp4 parses to a URL without the file scheme, so isLocalFile() is
    // false and the argument is used as typed.
    const QUrl url(argument);
    const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
    const QFileInfo file(path);
    if (!file.exists())
        ignored << QObject::tr("%1: no such file").arg(argument);
    else if (!file.isFile())
        ignored << QObject::tr("%1: not a file").arg(argument);
    else
        return file.absoluteFilePath();
    return {};
}
