// What the parameters dialog says of a mapping that was read only in part.
#pragma once

#include <QString>

class ParamsModelItem;
struct MappingStop;

// The line shown above the tree: the reader's reason, where in the text it stopped and the last
// parameter it took; empty for a mapping read whole.
QString incompleteMappingNotice(const MappingStop &stop, const ParamsModelItem &root);
