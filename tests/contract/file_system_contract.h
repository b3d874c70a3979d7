// What the file-system contract needs of a platform: its FileSystem, a
// fresh temporary folder, and the means to shape that folder. Each
// platform's test support provides MakeContractPlatform; the contract
// itself (file_system_contract_test.cpp) is one source for all of them.
#pragma once

#include <memory>
#include <string>

#include "fs/platform_services.h"

class ContractPlatform {
public:
    virtual ~ContractPlatform() = default;
    virtual FileSystem& files() = 0;
    // The fresh folder's absolute path, without a trailing separator.
    virtual std::string root() const = 0;
    // `relative` is below the root, with the platform's separator.
    virtual void MakeFile(const std::string& relative) = 0;
    virtual void MakeTextFile(const std::string& relative, const std::string& text) = 0;
    virtual void MakeFolder(const std::string& relative) = 0;
    virtual bool Exists(const std::string& relative) const = 0;
    // Moves `from` to `to`, both below the root, as another program would.
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    virtual std::string CurrentDirectory() const = 0;
    virtual bool ChangeDirectory(const std::string& path) = 0;
    // The system's words for why a folder cannot be listed: it does not
    // exist, or it is a file.
    virtual std::string NoSuchFolder() const = 0;
    virtual std::string NotAFolder() const = 0;
};

std::unique_ptr<ContractPlatform> MakeContractPlatform();
