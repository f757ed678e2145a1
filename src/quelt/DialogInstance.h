#pragma once

#include <QPointer>

#include <memory>
#include <utility>

namespace quelt {

// The dialog of a command for as long as the command runs: created into the program's reference
// to it in LiveForms (frmAddDepartment, frmMachines, ...), freed and the reference cleared however
// the command ends.
template<typename Dialog>
class DialogInstance
{
public:
    template<typename... Args>
    explicit DialogInstance(QPointer<Dialog> &reference, Args &&...args)
        : m_reference(reference)
        , m_dialog(std::make_unique<Dialog>(std::forward<Args>(args)...))
    {
        m_reference = m_dialog.get();
    }
    ~DialogInstance()
    {
        m_dialog.reset();
        m_reference = nullptr;
    }

    DialogInstance(const DialogInstance &) = delete;
    DialogInstance &operator=(const DialogInstance &) = delete;

    Dialog *operator->() const { return m_dialog.get(); }
    Dialog &operator*() const { return *m_dialog; }

private:
    QPointer<Dialog> &m_reference;
    std::unique_ptr<Dialog> m_dialog;
};

} // namespace quelt
