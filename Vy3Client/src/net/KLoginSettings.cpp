// The login fields remembered in the user settings: the last region and
// server, the account (enciphered), the last character and the recent
// accounts.  A password, or its digest, is never written.
#include <cstdio>
#include <cstring>
#include <string>

#include "context/KUiHooks.h"
#include "engine/KIniFile.h"
#include "engine/KOneTimePad.h"
#include "net/KLogin.h"

namespace {

constexpr int kRecentAccounts = 6;

// A text of at most n - 1 bytes from a fixed field, terminated.
std::string FieldText(const void* field, size_t n) {
    const auto* p = static_cast<const char*>(field);
    return std::string(p, strnlen(p, n));
}

// Blanks and tabs trimmed at both ends; empty when nothing remains.
std::string TrimBlanks(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// An enciphered fixed-size value of the user settings.
bool ReadEnciphered(IIniFile* ini, const char* section, const char* key, char* out, unsigned size) {
    std::memset(out, 0, size);
    if (!ini->GetStruct(section, key, out, size)) {
        std::memset(out, 0, size);
        return false;
    }
    out[size - 1] = 0;
    const int len = static_cast<int>(strnlen(out, size));
    if (len == 0) return false;
    EDOneTimePad_Decipher(out, len);
    return true;
}

void WriteEnciphered(IIniFile* ini, const char* section, const char* key, const char* text, unsigned size) {
    char buf[64] = {};
    const size_t n = strnlen(text, size - 1);
    std::memcpy(buf, text, n);
    EDOneTimePad_Encipher(buf, static_cast<int>(n));
    ini->WriteStruct(section, key, buf, size);
    KLogin::Wipe(buf, sizeof(buf));
}

}  // namespace

void KLogin::LoadLoginSettings() {
    if (m_bSettingsLoaded) return;
    m_bSettingsLoaded = 1;
    m_nRegion = 0;
    std::memset(&m_Server, 0, sizeof(m_Server));
    std::memset(m_KeptAccount, 0xFF, sizeof(m_KeptAccount));
    std::memset(m_KeptPassword, 0xFF, sizeof(m_KeptPassword));
    std::memset(m_szRoleName, 0, sizeof(m_szRoleName));
    m_bRememberAccount = 0;
    m_bRememberPassword = 0;
    m_bVirtualKeyboard = 0;
    m_bRoleCreated = 0;
    IIniFile* ini = UiHooks().GetCommonIni();
    if (!ini) return;
    ini->GetInteger("Login", "SelServerRegion", -1, &m_nRegion);
    ini->GetString("Login", "LastGameServer", "", m_Server.Title, sizeof(m_Server.Title));
    char account[LOGIN_ACCOUNT_SIZE];
    if (ReadEnciphered(ini, "Login", "LastAccount", account, sizeof(account))) {
        KeepCredentials(account, nullptr);
        m_bRememberAccount = 1;
    }
    Wipe(account, sizeof(account));
    // A password (or its digest) stored by an older client is never taken:
    // only the account is remembered.
    m_bVirtualKeyboard = 1;
    if (m_bRememberAccount) {
        char role[LOGIN_ROLE_NAME_SIZE];
        if (ReadEnciphered(ini, "Login", "LastCharacter", role, sizeof(role)))
            std::memcpy(m_szRoleName, role, sizeof(m_szRoleName));
    }
}

void KLogin::SaveLoginSettings() {
    IIniFile* ini = UiHooks().GetCommonIni();
    if (!ini) return;
    ini->WriteInteger("Login", "SelServerRegion", m_nRegion);
    std::string title = FieldText(m_Server.Title, sizeof(m_Server.Title));
    const size_t dash = title.rfind('-');
    if (dash != std::string::npos) title.resize(dash);
    title = TrimBlanks(title);
    if (!title.empty()) ini->WriteString("Login", "LastGameServer", title.c_str());
    ini->EraseKey("Login", "LastAccount");
    ini->EraseKey("Login", "LastInvisible");
    // Never kept on disk: a value left by an older client is removed.
    ini->EraseKey("Login", "LastPassword");
    ini->WriteInteger("Login", "VirtualKeyboard", m_bVirtualKeyboard);
    if (m_bRememberAccount) {
        char account[LOGIN_ACCOUNT_SIZE] = {};
        GetCredentials(account, nullptr);
        if (account[0]) {
            WriteEnciphered(ini, "Login", "LastAccount", account, LOGIN_ACCOUNT_SIZE);
            char old[kRecentAccounts][LOGIN_ACCOUNT_SIZE];
            for (int i = 0; i < kRecentAccounts; ++i) {
                char key[32];
                std::snprintf(key, sizeof(key), "RecentAccount%d", i);
                if (!ReadEnciphered(ini, "AccountList", key, old[i], LOGIN_ACCOUNT_SIZE)) old[i][0] = 0;
            }
            if (std::strcmp(old[0], account) != 0) {
                for (int i = 1; i < kRecentAccounts; ++i) {
                    if (std::strcmp(old[i], account) == 0) {
                        old[i][0] = 0;
                        break;
                    }
                }
                for (int i = 0; i < kRecentAccounts; ++i) {
                    const char* text = i == 0 ? account : old[i - 1];
                    char key[32];
                    std::snprintf(key, sizeof(key), "RecentAccount%d", i);
                    if (text[0]) WriteEnciphered(ini, "AccountList", key, text, LOGIN_ACCOUNT_SIZE);
                    else ini->EraseKey("AccountList", key);
                }
            }
            Wipe(old, sizeof(old));
        }
        Wipe(account, sizeof(account));
    }
    if (m_szRoleName[0]) WriteEnciphered(ini, "Login", "LastCharacter", m_szRoleName, LOGIN_ROLE_NAME_SIZE);
    UiHooks().SaveCommonIni();
}
