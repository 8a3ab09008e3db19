#pragma once

#include "VhError.h"
#include "VhExport.h"
#include "VhString.h"

// What a user reads of an error: its own message, or, where its throw site gave none but the
// name of its code ("MissingICCTag"), a sentence for the code; a message that begins with the
// name begins with the sentence instead. The code, the source file and the line belong to the log.
VH_EXPORT VhString VhErrorUserText(const VhError& error);
