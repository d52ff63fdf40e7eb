/*
 * Finds the renderbuffer's name by binding the layer framebuffer, because the attachment query
 * reads the bound framebuffer, and then puts the caller's binding back.
 */
#include "Runtime/GfxDevice/Tests/Support/LayerDrawable.h"

#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"

GLuint LayerRenderbuffer(GLenum attachment)
{
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &name);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return GLuint(name);
}
