/*
 * Gives the context its default constructor and destructor, kept out of line.
 */
#include "studio/model/studiocontext.h"

StudioContext::StudioContext() = default;
StudioContext::~StudioContext() = default;
