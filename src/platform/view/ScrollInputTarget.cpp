/*
 * Defines the interface's protected virtual destructor out of line, as the default.
 */
#include "platform/view/ScrollInputTarget.h"

ScrollInputTarget::~ScrollInputTarget() = default;
