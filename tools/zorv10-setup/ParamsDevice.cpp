/*
 * Opens a device for parameter work and reads its parameter tree, turning the settings JSON and
 * the driver's mapping text into items that hold values. An OpenDevice has to be alive while
 * readParameterTree runs on the same handle, because the reads go through that connection.
 */
#include "ParamsDevice.h"

#include "SetupCommon.h"

#include "params/MappingReader.h"
#include "params/ParamsFiles.h"
#include "params/ParamsModel.h"
#include "settings/DeviceSession.h"

#include <exception>

OpenDevice::OpenDevice(libzorv_handle handle, const Json::Value &settings) : m_handle(handle)
{
    try {
        openForParameters(handle, settings);
    } catch (const std::exception &e) {
        throw CommandFailure{Exit::Failed, QString::fromUtf8(e.what())};
    }
}

OpenDevice::~OpenDevice()
{
    // A destructor must not throw, so a failed close is only printed and the exit code stays as it
    // was.
    const QString failure = closeDeviceConnection(m_handle);
    if (!failure.isEmpty())
        sayError(failure);
}

std::unique_ptr<ParamsModelItem> readParameterTree(libzorv_handle handle)
{
    MappingStop stop;
    std::unique_ptr<ParamsModelItem> root = ParamsModel::buildTree(readParametersMappingText(handle), &stop);
    // A mapping that stops early still gives a usable tree, so this warns and goes on.
    if (stop.fault != MappingFault::None)
        sayError(tr("Описание параметров прочитано не полностью: параметры, не описанные в нём, не учтены."));
    walkParameters(root.get(), [handle](ParamsModelItem *item) {
        if (!item->needsRead())
            return;
        const DeviceRead read = ParamsModelItem::fetch(handle, item->number(), item->type());
        // The outcome is stored in the item before its error, if it has one, is rethrown; the
        // first such error ends the walk.
        item->applyRead(read);
        if (read.error)
            std::rethrow_exception(read.error);
    });
    return root;
}
