; The Examora installer, made by make-packages: makensis -DVERSION= -DVERSION_QUAD= -DSOURCE=
; -DFILES= -DOUTFILE= -DICON= -DVENDOR= -DNOTICE= examora.nsi.
; SOURCE is the installed folder (bin/, share/); FILES holds install-files.nsh and
; uninstall-files.nsh, the lists of exactly that folder's files, so that the uninstaller removes
; what was installed and nothing else. Per user or for all users (/CurrentUser, /AllUsers with
; /S); the .exm file type and the menu entries go to the same scope as the files.
; A 64-bit installer for a 64-bit program (and Wine without 32-bit support runs it).
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PRODUCT "Examora"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define FILE_CLASS "Examora.Test"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\bin\Examora.exe"

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка ${PRODUCT}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "${NOTICE}"

Function .onInit
  SetRegView 64
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Examora"
  !include "${FILES}\install-files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The menu entries; the player reads its quiz from the folder it starts in.
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  SetOutPath "$INSTDIR\bin"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Examora.lnk" "$INSTDIR\bin\Examora.exe" "" \
    "$INSTDIR\bin\Examora.exe" 0 SW_SHOWNORMAL "" "Тесты с выбором ответа"
  SetOutPath "$INSTDIR\share\examora\player"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Викторина.lnk" "$INSTDIR\bin\examora-player.exe" "" \
    "$INSTDIR\bin\examora-player.exe" 0 SW_SHOWNORMAL "" "Викторина с примером вопросов"
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Удалить Examora.lnk" "$INSTDIR\uninstall.exe" \
    "/$MultiUser.InstallMode"

  ; The test file type, opened by Examora and shown with the test's icon.
  WriteRegStr SHCTX "Software\Classes\.exm" "" "${FILE_CLASS}"
  WriteRegStr SHCTX "Software\Classes\${FILE_CLASS}" "" "Тест Examora"
  WriteRegStr SHCTX "Software\Classes\${FILE_CLASS}\DefaultIcon" "" "$INSTDIR\bin\Examora.exe,1"
  WriteRegStr SHCTX "Software\Classes\${FILE_CLASS}\shell" "" "open"
  WriteRegStr SHCTX "Software\Classes\${FILE_CLASS}\shell\open\command" "" \
    '"$INSTDIR\bin\Examora.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\Applications\Examora.exe\SupportedTypes" ".exm" ""
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  ; Programs and Features.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\Examora.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there: a folder chosen by the user may hold other things. The
; pupils' results journal and the settings are the user's data and stay.
Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}\Examora.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Викторина.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Удалить Examora.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"

  ReadRegStr $0 SHCTX "Software\Classes\.exm" ""
  ${If} $0 == "${FILE_CLASS}"
    DeleteRegKey SHCTX "Software\Classes\.exm"
  ${EndIf}
  DeleteRegKey SHCTX "Software\Classes\${FILE_CLASS}"
  DeleteRegKey SHCTX "Software\Classes\Applications\Examora.exe"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"

  !include "${FILES}\uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
