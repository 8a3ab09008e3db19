#include "VhOpenHelpTopic.h"

#include "VhLanguage.h"
#include "VhSystem.h"

void VhOpenHelpTopic(const VhString& topic)
{
    VhLanguage* language = VhLanguage::GetInstance();
    VhSystem::OpenDocument(language->Translate("HelpPrefix", "", true) +
                           language->Translate(topic, topic, true) +
                           language->Translate("HelpPostfix", "", true));
}
