// The program entry.
#include "app/Sources/Program.h"

#include "app/Sources/Utility/Manager.h"
#include "utility/Sources/GlobalPath.h"

#include <iostream>

namespace Global
{
// The loaded global path and argv[1] are joined as plain strings, so the argument has to carry its
// own leading separator. argv[2], when given, replaces the common path as a whole.
void RegisterRessourcesPath(int parArgc, char** parArgv)
{
    LoadGlobalPath();
    std::cout << "Path: " << gGlobalPath << std::endl;
    // A null argument is skipped, the same as a missing one.
    if (parArgc >= 2 && parArgv[1] != nullptr)
        SetGlobalPath((gGlobalPath + parArgv[1]).c_str());
    if (parArgc >= 3 && parArgv[2] != nullptr)
        SetCommonPath(parArgv[2]);
    std::cout << "Ressources Path: " << gGlobalPath << std::endl;
    std::cout << "Common Path: " << gCommonPath << std::endl;
}

int Run(int parArgc, char** parArgv)
{
    RegisterRessourcesPath(parArgc, parArgv);
    Manager::CreateInstance();
    // Init, Run and Stop are called only if creation left an instance. Deletion below runs either
    // way.
    if (Manager* const manager = Manager::GetInstance())
    {
        manager->Init();
        manager->Run();
        manager->Stop();
    }
    Singleton<Manager>::DeleteInstance();
    return 0;
}
} // namespace Global
