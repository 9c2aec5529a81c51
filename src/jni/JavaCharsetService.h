// The character-set service of a library running inside a Java VM: payload bytes are
// decoded by the Java string class, so every character set the platform knows works.
#pragma once

// Installs the service for the process; called once the VM is known (library load).
void VXInstallJavaCharsetService();
