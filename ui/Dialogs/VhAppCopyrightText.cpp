#include "VhAppCopyrightText.h"

#include "VhLanguage.h"

VhString VhAppCopyrightText()
{
    return VhLanguage::GetInstance()->Translate(
        "AppCopyright", "Copyright (c) Kelvanor. All rights reserved.", true);
}
