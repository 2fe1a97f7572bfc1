#ifndef DROPPEDVIDEO_H
#define DROPPEDVIDEO_H

#include <QString>

class QMimeData;

// The video a drag carries: the path of its one local file, or nothing when
// it carries several, a folder, a file elsewhere than on this machine or
// no file at all.
QString droppedVideo(const QMimeData *data);

#endif
