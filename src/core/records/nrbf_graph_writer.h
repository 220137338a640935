#pragma once
// An object graph written as an MS-NRBF stream, the way the format's reference formatter writes it.
#include "platform/result.h"
#include "platform/serializer.h"

namespace quorane::nrbf {

Result<platform::Bytes> writeGraph(const platform::ObjectGraph& graph);

}  // namespace quorane::nrbf
