; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer of ZEVA (made by makensis from cmake/windows.cmake):
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DSTAGE=FOLDER -DOUTFILE=SETUP.exe [-DSIGN=tools/sign-windows] zeva.nsi
; STAGE holds zeva.exe, zeva.com, NUTZER40.DAT, zeva.ico, ANLEITUNG.html,
; ANLEITUNG.txt, LICENSE.txt and FONT-LICENSE.txt.
; It installs for the user alone, without administrator rights, into
; %LOCALAPPDATA%\Programs\ZEVA (the default), or, when the teacher chooses so
; on its first page, for all users of the computer into Program Files, with
; the Start menu of all users and the entries under HKLM; administrator
; rights are asked for only then. The teacher's tests and settings live in
; each user's Dokumente\ZEVA, which the uninstaller leaves unless asked to
; remove it.
; Silent: SETUP.exe /S [/AllUsers | /CurrentUser] [/D=FOLDER]; exit status 2
; when ZEVA still runs from the folder, 5 when /AllUsers lacks the rights.
; A 64-bit installer, as ZEVA is a 64-bit program.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

; make windows-signed: the uninstaller and the installer signed as they are
; written (SIGN is tools/sign-windows).
!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"'
  !finalize '"${SIGN}" "%1"'
!endif

; The two ways to install are NSIS's MultiUser: it starts without
; administrator rights (user level), takes /AllUsers and /CurrentUser from
; the command line, and sets the folders ($INSTDIR, $SMPROGRAMS, $DESKTOP)
; and the registry root SHCTX (HKCU or HKLM) of the mode.
!define MULTIUSER_EXECUTIONLEVEL Standard
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "ZEVA"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "Software\ZEVA"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "Programmordner"
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE "Für alle Benutzer dieses Computers braucht ZEVA Administratorrechte, die dieses Konto nicht hat."
!define MULTIUSER_INIT_FUNCTIONQUIT NoRightsForAllUsers
!define MULTIUSER_INIT_un.FUNCTIONQUIT un.NoRightsForAllUsers
!include "MultiUser.nsh"
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEVA"
!define PUBLISHER "ZEVA-Projekt"
!define FILE_TYPE "ZEVA.Testdatei"

Name "ZEVA ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "ZEVA ${VERSION}"
Icon "${STAGE}/zeva.ico"
UninstallIcon "${STAGE}/zeva.ico"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1031 "ProductName" "ZEVA"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileDescription" "ZEVA ${VERSION} - Installation"
VIAddVersionKey /LANG=1031 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "GNU GPL Version 3 oder neuer"

!define MUI_ICON "${STAGE}/zeva.ico"
!define MUI_UNICON "${STAGE}/zeva.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\zeva.exe"
!define MUI_FINISHPAGE_RUN_TEXT "ZEVA jetzt starten"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\ANLEITUNG.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Die Anleitung lesen"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The German texts of MultiUser's page, which ModePage shows.
!define MULTIUSER_INSTALLMODEPAGE
!insertmacro MUI_LANGUAGE "German"

Var ModeGiven        ; 1: /AllUsers or /CurrentUser given, the page is not shown
Var ModeProposed     ; the page's first choice: AllUsers or CurrentUser
Var ModeAllUsers     ; the page's radio buttons
Var ModeCurrentUser
Var GivenFolder      ; /D=FOLDER, which MultiUser would set aside

Function NoRightsForAllUsers
  SetErrorLevel 5
  Quit
FunctionEnd

Function un.NoRightsForAllUsers
  SetErrorLevel 5
  Quit
FunctionEnd

Function .onInit
  StrCpy $GivenFolder $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${GetParameters} $R0
  StrCpy $ModeGiven 0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $ModeGiven 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${IfNot} ${Errors}
    StrCpy $ModeGiven 1
  ${EndIf}
  ; Installed for all users before and not for this user: the page
  ; proposes all users again (a silent run stays with its mode).
  StrCpy $ModeProposed $MultiUser.InstallMode
  ReadRegStr $R1 HKLM "Software\ZEVA" "Programmordner"
  ReadRegStr $R2 HKCU "Software\ZEVA" "Programmordner"
  ${If} $R1 != ""
  ${AndIf} $R2 == ""
    StrCpy $ModeProposed AllUsers
  ${EndIf}
  ${If} $GivenFolder != ""
    StrCpy $INSTDIR $GivenFolder
  ${EndIf}
FunctionEnd

; For whom: only for the teacher (no administrator rights) or for all users.
; A run whose command line says it is not asked (among them the run this
; page starts with administrator rights).
Function ModePage
  ${If} $ModeGiven == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "$(MULTIUSER_TEXT_INSTALLMODE_TITLE)" "$(MULTIUSER_TEXT_INSTALLMODE_SUBTITLE)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 48u "Nur für Sie braucht ZEVA keine Administratorrechte. Für alle Benutzer kommt es in den Ordner »Programme«; Windows fragt dann nach Administratorrechten.$\r$\n$\r$\nIhre Tests und Einstellungen liegen in beiden Fällen in Ihrem Ordner Dokumente\ZEVA."
  Pop $0
  ReadEnvStr $1 USERNAME
  ${NSD_CreateRadioButton} 15u 56u -15u 12u "$(MULTIUSER_INNERTEXT_INSTALLMODE_CURRENTUSER) ($1)"
  Pop $ModeCurrentUser
  ${NSD_CreateRadioButton} 15u 74u -15u 12u "$(MULTIUSER_INNERTEXT_INSTALLMODE_ALLUSERS)"
  Pop $ModeAllUsers
  ${If} $ModeProposed == "AllUsers"
    ${NSD_Check} $ModeAllUsers
  ${Else}
    ${NSD_Check} $ModeCurrentUser
  ${EndIf}
  nsDialogs::Show
FunctionEnd

; All users without administrator rights: Windows is asked to start this
; installer again with them ("runas", the elevation prompt), for all users;
; this one waits hidden and ends with it. Refused, the page stays.
Function ModePageLeave
  ${NSD_GetState} $ModeAllUsers $0
  ${If} $0 <> ${BST_CHECKED}
    Call MultiUser.InstallMode.CurrentUser
    Return
  ${EndIf}
  ${If} $MultiUser.Privileges == "Admin"
  ${OrIf} $MultiUser.Privileges == "Power"
    Call MultiUser.InstallMode.AllUsers
    Return
  ${EndIf}
  HideWindow
  ClearErrors
  ExecShellWait "runas" "$EXEPATH" "/AllUsers"
  ${If} ${Errors}
    ShowWindow $HWNDPARENT ${SW_SHOW}
    MessageBox MB_OK|MB_ICONEXCLAMATION "Ohne Administratorrechte kann ZEVA nur für Sie installiert werden."
    Abort
  ${EndIf}
  Quit
FunctionEnd

; Installed for all users, with administrator rights: ZEVA and its guide
; are not started from here, where they would run with those rights (and
; perhaps as the administrator's account); the Start menu has both.
Function FinishPageShow
  ${If} $MultiUser.InstallMode == "AllUsers"
    ${NSD_Uncheck} $mui.FinishPage.Run
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
    ${NSD_Uncheck} $mui.FinishPage.ShowReadme
    ShowWindow $mui.FinishPage.ShowReadme ${SW_HIDE}
  ${EndIf}
FunctionEnd

; The program folder's ZEVA must not run while its files are replaced or
; removed: a program that runs holds its file, which then opens for no
; writing. A program that has just ended, or a virus scanner looking at a
; file just written, holds it for a moment: it is tried again for five
; seconds before the teacher is asked. Asked again until it has ended;
; silent, or given up: exit 2.
!macro WaitForZeva un
Function ${un}WaitForZeva
  StrCpy $R9 0
  ${Do}
    ${IfNot} ${FileExists} "$INSTDIR\zeva.exe"
      Return
    ${EndIf}
    ClearErrors
    FileOpen $0 "$INSTDIR\zeva.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      Return
    ${EndIf}
    ${If} $R9 < 10
      IntOp $R9 $R9 + 1
      Sleep 500
      ${Continue}
    ${EndIf}
    StrCpy $R9 0
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "ZEVA läuft noch ($INSTDIR\zeva.exe).$\r$\n$\r$\nBitte ZEVA beenden (Beenden im Menü) und dann »Wiederholen« wählen." /SD IDCANCEL IDRETRY again
    SetErrorLevel 2
    Quit
    again:
  ${Loop}
FunctionEnd
!macroend
!insertmacro WaitForZeva ""
!insertmacro WaitForZeva "un."

; The Start menu's ZEVA starts in the teacher's folder Dokumente\ZEVA: for
; the teacher alone the folder made here; for all users each user's own,
; which zeva.exe --dokumente finds (and makes) at its start.
!macro ZevaShortcut link
  ${If} $MultiUser.InstallMode == "AllUsers"
    SetOutPath "$INSTDIR"
    CreateShortCut "${link}" "$INSTDIR\zeva.exe" "--dokumente" "$INSTDIR\zeva.exe" 0 SW_SHOWNORMAL "" "ZEVA - Auswertung von Klassenarbeiten"
  ${Else}
    SetOutPath "$DOCUMENTS\ZEVA"
    CreateShortCut "${link}" "$INSTDIR\zeva.exe" "" "$INSTDIR\zeva.exe" 0 SW_SHOWNORMAL "" "ZEVA - Auswertung von Klassenarbeiten"
  ${EndIf}
!macroend

Section "ZEVA (Programm und Anleitung)" SecProgram
  SectionIn RO
  Call WaitForZeva
  SetOutPath "$INSTDIR"
  File "${STAGE}/zeva.exe"
  File "${STAGE}/zeva.com"
  File "${STAGE}/NUTZER40.DAT"
  File "${STAGE}/ANLEITUNG.html"
  File "${STAGE}/ANLEITUNG.txt"
  File "${STAGE}/LICENSE.txt"
  File "${STAGE}/FONT-LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The teacher's folder: tests, settings, tables and printouts.
  ${If} $MultiUser.InstallMode != "AllUsers"
    CreateDirectory "$DOCUMENTS\ZEVA"
  ${EndIf}
  !insertmacro ZevaShortcut "$SMPROGRAMS\ZEVA.lnk"
  CreateShortCut "$SMPROGRAMS\ZEVA-Anleitung.lnk" "$INSTDIR\ANLEITUNG.html"
  WriteRegStr SHCTX "Software\ZEVA" "Programmordner" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "ZEVA"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zeva.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; The uninstaller is told the mode it removes.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Comments" "Auswertung von Klassenarbeiten und Klausuren"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Testdateien (.seq) mit ZEVA öffnen" SecFiles
  WriteRegStr SHCTX "Software\Classes\.seq" "" "${FILE_TYPE}"
  WriteRegStr SHCTX "Software\Classes\${FILE_TYPE}" "" "ZEVA-Testdatei"
  WriteRegStr SHCTX "Software\Classes\${FILE_TYPE}\DefaultIcon" "" "$INSTDIR\zeva.exe,0"
  WriteRegStr SHCTX "Software\Classes\${FILE_TYPE}\shell\open\command" "" '"$INSTDIR\zeva.exe" "%1"'
  ; Explorer shows the new file type at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section /o "Verknüpfung auf dem Desktop" SecDesktop
  !insertmacro ZevaShortcut "$DESKTOP\ZEVA.lnk"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "ZEVA selbst, die mitgelieferten Einstellungen, die Anleitung und ein Eintrag im Startmenü."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecFiles} "Ein Doppelklick auf eine Testdatei (.seq) öffnet sie in ZEVA."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "ZEVA auch auf dem Desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The uninstaller removes what the mode it was installed in put where:
; /AllUsers or /CurrentUser from the uninstall entry; without either, all
; users when the machine's entry names its folder. For all users without
; administrator rights it asks Windows to start it again with them.
Function un.onInit
  ${GetParameters} $R0
  StrCpy $R3 0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $R3 1
  ${Else}
    ClearErrors
    ${GetOptions} $R0 "/CurrentUser" $R1
    ${If} ${Errors}
      ReadRegStr $R1 HKLM "Software\ZEVA" "Programmordner"
      ${If} $R1 == $INSTDIR
        StrCpy $R3 1
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $R3 == 1
    UserInfo::GetAccountType
    Pop $R1
    ${If} $R1 != "Admin"
    ${AndIf} $R1 != "Power"
      StrCpy $R2 "/AllUsers"
      ${If} ${Silent}
        StrCpy $R2 "$R2 /S"
      ${EndIf}
      ClearErrors
      ExecShellWait "runas" "$EXEPATH" '$R2 _?=$INSTDIR'
      ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "${MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE}" /SD IDOK
        SetErrorLevel 5
      ${EndIf}
      Quit
    ${EndIf}
  ${EndIf}
  !insertmacro MULTIUSER_UNINIT
  ${If} $R3 == 1
    Call un.MultiUser.InstallMode.AllUsers
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.WaitForZeva
  Delete "$INSTDIR\zeva.exe"
  Delete "$INSTDIR\zeva.com"
  Delete "$INSTDIR\NUTZER40.DAT"
  Delete "$INSTDIR\ANLEITUNG.html"
  Delete "$INSTDIR\ANLEITUNG.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\FONT-LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\ZEVA.lnk"
  Delete "$SMPROGRAMS\ZEVA-Anleitung.lnk"
  Delete "$DESKTOP\ZEVA.lnk"
  ; The file type only where it is still ZEVA's.
  ReadRegStr $0 SHCTX "Software\Classes\.seq" ""
  ${If} $0 == "${FILE_TYPE}"
    DeleteRegKey SHCTX "Software\Classes\.seq"
  ${EndIf}
  DeleteRegKey SHCTX "Software\Classes\${FILE_TYPE}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DeleteRegKey SHCTX "Software\ZEVA"
  ; The teacher's tests and settings (those of the user who removes ZEVA)
  ; only when asked (silent: kept).
  SetShellVarContext current
  ${If} ${FileExists} "$DOCUMENTS\ZEVA\*.*"
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Ihre Tests, Einstellungen und Ausdrucke im Ordner$\r$\n$DOCUMENTS\ZEVA$\r$\nbleiben erhalten.$\r$\n$\r$\nSollen sie auch gelöscht werden?" /SD IDNO IDNO keep
    RMDir /r "$DOCUMENTS\ZEVA"
    keep:
  ${EndIf}
SectionEnd
