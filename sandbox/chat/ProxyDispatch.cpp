// The proxy dispatches the classes without a code itself, through the registry's operation that the
// listener support defines; a client's proxy is built with that header, and so is this one where it
// delivers such a class.
#include "platform/serverproxy/CourseMessages.h"
#include "src/listener/Callbackers.h"

template void Callbackers::dispatch<JointClass>(std::shared_ptr<JointClass>);
