#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The test's own X connection, held for its whole life: RandR 1.5 monitors it sets vanish when it
// disconnects, and it removes them and the EDID it set before that, so they exist exactly while
// the helper does. Also sets root-window properties.
class VhRandRTestMonitors
{
public:
    VhRandRTestMonitors();
    ~VhRandRTestMonitors();
    VhRandRTestMonitors(const VhRandRTestMonitors&) = delete;
    VhRandRTestMonitors& operator=(const VhRandRTestMonitors&) = delete;

    bool IsOpen() const { return m_Connection != nullptr; }
    // A monitor named by the atom `name`, claiming the output of that name ("" for none); false
    // when the server refused it.
    bool AddMonitor(const std::string& name, const std::string& output, int16_t x, int16_t y,
                    uint16_t width, uint16_t height);
    // The output's "EDID" property (INTEGER, 8 bits) replaced by the bytes.
    bool SetEDID(const std::string& output, const std::vector<uint8_t>& bytes);
    // A root-window property of 8-bit CARDINALs, as colour managers set _ICC_PROFILE.
    bool SetRootBytes(const std::string& property, const std::string& bytes);

private:
    uint32_t Atom(const std::string& name);
    uint32_t FindOutput(const std::string& name);

    void* m_Connection = nullptr;
    std::vector<uint32_t> m_Monitors;
    std::vector<uint32_t> m_EDIDOutputs;
    uint32_t m_Root = 0;
};
